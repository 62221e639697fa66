// The native shell: one SDL window with a GL context, the GUI backends and the event loop.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/context.hpp"
#include "platform/image.hpp"

struct ImGuiIO;

namespace quorvane::platform {

struct ShellOptions {
  std::string title;
  float inner_width = 1000.0f;
  float inner_height = 860.0f;
  const RgbaImage* icon = nullptr;
};

// What the shell drives: one update per frame, destroyed before the GL context goes.
class ShellApp {
 public:
  virtual ~ShellApp() = default;
  virtual void update(Context& ctx) = 0;
};

using ShellAppFactory = std::function<std::unique_ptr<ShellApp>(ImGuiIO& io)>;

// Runs until the window closes. Returns the description of a failure, or nothing.
std::optional<std::string> run_shell(const ShellOptions& options, const ShellAppFactory& create_app);

}  // namespace quorvane::platform
