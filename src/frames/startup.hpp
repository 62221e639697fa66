// Building the app before the first frame.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "engine/app.hpp"
#include "online/update_channel.hpp"
#include "platform/font_proof.hpp"
#include "platform/gamepad.hpp"
#include "platform/image.hpp"

struct ImGuiIO;

namespace quorvane::frames {

// The bold font file, read once, and the proof of those bytes under way in a helper process. Started
// as early as start-up can, so that the proof runs while the window is made.
struct BoldFontStart {
  std::string path;
  std::vector<std::uint8_t> bytes;             // the file's, when it could be read
  std::string error;                           // the system's reason when it could not
  std::unique_ptr<platform::FontProof> proof;  // under way when it was read
};
std::shared_ptr<BoldFontStart> start_bold_font(const std::string& path);

// The program's side of the helper process that proves a bold font file; returns at once unless
// this process was started as that helper. First thing in main.
void serve_bold_font_proof_if_asked(int argc, char** argv);

// What start-up reads; the defaults are the embedded assets and the build settings, and tests
// swap in broken ones to reach every failure line.
struct StartupInputs {
  std::array<std::span<const std::uint8_t>, engine::kSoundKindCount> sounds;
  std::span<const std::uint8_t> trophy;
  std::string bold_font_path;
  std::shared_ptr<BoldFontStart> bold_font;  // when absent, create_app starts it from the path
  std::function<std::variant<std::unique_ptr<platform::GamepadService>, std::string>()> open_gamepad;
  std::function<void(online::UpdateSender)> update_check;
  std::function<bool()> quit_requested;  // asked while start-up waits for the bold font's proof
};
StartupInputs default_startup_inputs();

// Decodes the window icon; an icon that cannot be decoded stops the program.
platform::RgbaImage decode_window_icon(std::span<const std::uint8_t> icon_file);

// "Quorvane v", the version, the build date and the author credit.
std::string application_name();

// Builds the app on the main thread; installs the fonts into `io`.
std::unique_ptr<engine::App> create_app(ImGuiIO& io, const StartupInputs& inputs = default_startup_inputs());

}  // namespace quorvane::frames
