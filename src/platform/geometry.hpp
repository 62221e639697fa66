// Plain geometry records shared by the shell, the engine and the screens.
#pragma once

namespace quorvane::platform {

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;
  friend bool operator==(const Vec2&, const Vec2&) = default;
};

// Rectangle in points, x to the right and y downwards.
struct Rect {
  float min_x = 0.0f;
  float min_y = 0.0f;
  float max_x = 0.0f;
  float max_y = 0.0f;
  float width() const { return max_x - min_x; }
  float height() const { return max_y - min_y; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace quorvane::platform
