// Quorvane: orthoptic training of binocular fusion with a random-dot anaglyph.
#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "engine/app.hpp"
#include "engine/assets.hpp"
#include "frames/frame_loop.hpp"
#include "frames/startup.hpp"
#include "platform/closed_pipes.hpp"
#include "platform/https_client.hpp"
#include "platform/log.hpp"
#include "platform/shell.hpp"

namespace {

class QuorvaneApp final : public quorvane::platform::ShellApp {
 public:
  explicit QuorvaneApp(std::unique_ptr<quorvane::engine::App> app) : app_(std::move(app)) {}
  void update(quorvane::platform::Context& ctx) override { quorvane::frames::update(*app_, ctx); }

 private:
  std::unique_ptr<quorvane::engine::App> app_;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace quorvane;
  // Started as the helper that proves the bold font file, this process does only that.
  frames::serve_bold_font_proof_if_asked(argc, argv);
  // Before anything writes: the first failure line into a closed standard error must not end us.
  platform::ignore_closed_pipes();
  // The window title holds em dashes: the window system's text conversion must read it as UTF-8.
  // Only the character type is taken from the environment, never the number format.
  const char* ctype = std::setlocale(LC_CTYPE, "");
  if (ctype == nullptr || (std::strstr(ctype, "UTF-8") == nullptr && std::strstr(ctype, "utf8") == nullptr)) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
  }
  // The bold font's proof runs in a helper process while the window and its GL context are made.
  // Its watch is the first thread; it touches nothing of the HTTPS library's.
  frames::StartupInputs inputs = frames::default_startup_inputs();
  inputs.bold_font = frames::start_bold_font(inputs.bold_font_path);
  // Before the update check's thread, which starts as soon as the app exists.
  platform::https_global_init();

  const platform::RgbaImage icon = frames::decode_window_icon(engine::asset_bytes(engine::Asset::Icon));
  platform::ShellOptions options;
  options.inner_width = 1000.0f;
  options.inner_height = 860.0f;
  options.icon = &icon;
  options.title = frames::application_name();

  std::optional<std::string> failure;
  try {
    failure = platform::run_shell(options, [&inputs](ImGuiIO& io) {
      return std::make_unique<QuorvaneApp>(frames::create_app(io, inputs));
    });
  } catch (const std::exception& e) {
    // Out of memory in a frame, say: the one line of every fatal stop rather than an abort.
    platform::fatal(std::string("arrêt sur une exception : ") + e.what());
  }
  if (failure) platform::write_error_line("Error: " + *failure);
  platform::end_process(failure ? 1 : 0);
}
