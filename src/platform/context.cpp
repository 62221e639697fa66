#include "platform/context.hpp"

#include <string_view>

#include "platform/ascii.hpp"

namespace quorvane::platform {

std::optional<Command> centre_window_command(const FrameInput& input) {
  if (!input.monitor_size || !input.outer_rect) return std::nullopt;
  const Vec2 monitor = *input.monitor_size;
  if (!(monitor.x > 1.0f && monitor.y > 1.0f)) return std::nullopt;
  const Rect outer = *input.outer_rect;
  return MoveWindow{Vec2{(monitor.x - outer.width()) * 0.5f, (monitor.y - outer.height()) * 0.5f}};
}

bool is_web_url(const std::string& url) {
  auto has_scheme = [&](std::string_view scheme) {
    // Something must follow the scheme.
    return url.size() > scheme.size() && starts_with_ascii_lower(url, scheme);
  };
  for (char c : url) {
    // Control characters and spaces have no place in an address handed to the system.
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  }
  return has_scheme("http://") || has_scheme("https://");
}

}  // namespace quorvane::platform
