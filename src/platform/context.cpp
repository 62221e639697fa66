#include "platform/context.hpp"

namespace quorvane::platform {

std::optional<Command> centre_window_command(const FrameInput& input) {
  if (!input.monitor_size || !input.outer_rect) return std::nullopt;
  const Vec2 monitor = *input.monitor_size;
  if (!(monitor.x > 1.0f && monitor.y > 1.0f)) return std::nullopt;
  const Rect outer = *input.outer_rect;
  return MoveWindow{Vec2{(monitor.x - outer.width()) * 0.5f, (monitor.y - outer.height()) * 0.5f}};
}

bool is_web_url(const std::string& url) {
  auto starts_with_nocase = [&](const char* prefix) {
    std::size_t i = 0;
    for (; prefix[i] != '\0'; ++i) {
      if (i >= url.size()) return false;
      char c = url[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != prefix[i]) return false;
    }
    return url.size() > i;  // something must follow the scheme
  };
  for (char c : url) {
    // Control characters and spaces have no place in an address handed to the system.
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  }
  return starts_with_nocase("http://") || starts_with_nocase("https://");
}

}  // namespace quorvane::platform
