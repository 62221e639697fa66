/*
 * Child-process mode of the test program. Given the flag and a font path, it builds the whole app
 * with the shortest sound, no gamepad and no update check. It then prints whether bold titles
 * resulted and ends the process.
 */
#include "support/startup_child.hpp"

#include <imgui.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/assets.hpp"
#include "frames/startup.hpp"

namespace quorvane::testing {

void run_startup_child_if_asked(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], kStartupChildFlag) != 0) return;
  ImGui::CreateContext();
  frames::StartupInputs inputs = frames::default_startup_inputs();
  // The shortest sound in every slot, no gamepad and no update check: only the font is at stake.
  const std::span<const std::uint8_t> shortest = engine::asset_bytes(engine::Asset::WallBounce);
  inputs.sounds = {shortest, shortest, shortest, shortest};
  inputs.open_gamepad = []() -> std::variant<std::unique_ptr<platform::GamepadService>, std::string> {
    return std::string("pas de manette");
  };
  inputs.update_check = [](online::UpdateSender sender) { sender.release(); };
  inputs.bold_font_path = argv[2];
  // GetIO needs the ImGui context created above.
  const std::unique_ptr<engine::App> app = frames::create_app(ImGui::GetIO(), inputs);
  std::printf("bold_titles=%d\n", app->bold_titles ? 1 : 0);
  std::fflush(stdout);
  std::fflush(stderr);
  // _Exit skips atexit handlers and stdio flushing, which is why both streams are flushed first;
  // no test runs in this process.
  std::_Exit(0);
}

}  // namespace quorvane::testing
