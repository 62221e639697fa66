// Building the app before the first frame.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <variant>

#include "engine/app.hpp"
#include "online/update_channel.hpp"
#include "platform/font_check.hpp"
#include "platform/gamepad.hpp"
#include "platform/image.hpp"

struct ImGuiIO;

namespace quorvane::frames {

// What start-up reads; the defaults are the embedded assets and the build settings, and tests
// swap in broken ones to reach every failure line.
struct StartupInputs {
  std::array<std::span<const std::uint8_t>, engine::kSoundKindCount> sounds;
  std::span<const std::uint8_t> trophy;
  std::string bold_font_path;
  platform::FontCheckWork* bold_font_work = nullptr;  // when set, receives what the font check did
  std::function<std::variant<std::unique_ptr<platform::GamepadService>, std::string>()> open_gamepad;
  std::function<void(online::UpdateSender)> update_check;
};
StartupInputs default_startup_inputs();

// Decodes the window icon; an icon that cannot be decoded stops the program.
platform::RgbaImage decode_window_icon(std::span<const std::uint8_t> icon_file);

// "Quorvane v", the version, the build date and the author credit.
std::string application_name();

// Builds the app on the main thread; installs the fonts into `io`.
std::unique_ptr<engine::App> create_app(ImGuiIO& io, const StartupInputs& inputs = default_startup_inputs());

}  // namespace quorvane::frames
