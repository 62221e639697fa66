#include "engine/controls.hpp"

#include <algorithm>
#include <cmath>

namespace quorvane::engine {

namespace {

// An XInput-class service has four pad slots; only those are looked at.
constexpr std::size_t kPadSlots = 4;

}  // namespace

GamepadReading read_gamepad(platform::GamepadService& gamepad) {
  // Taking the events keeps the service's pad states current; the events themselves are not used.
  while (gamepad.poll_event()) {
  }
  const std::size_t slots = std::min(gamepad.pad_count(), kPadSlots);
  for (std::size_t pad = 0; pad < slots; ++pad) {
    if (!gamepad.connected(pad)) continue;
    GamepadReading reading;
    if (gamepad.button(pad, platform::GamepadButton::DpadRight)) {
      reading.dir = 1.0f;
    } else if (gamepad.button(pad, platform::GamepadButton::DpadLeft)) {
      reading.dir = -1.0f;
    } else {
      const float left = gamepad.axis(pad, platform::GamepadAxis::LeftX);
      const float right = gamepad.axis(pad, platform::GamepadAxis::RightX);
      const float v = std::fabs(right) > std::fabs(left) ? right : left;  // a tie goes to the left stick
      reading.dir = std::fabs(v) > GAMEPAD_DEAD_ZONE ? v : 0.0f;
    }
    reading.request = gamepad.button(pad, platform::GamepadButton::South) || reading.dir != 0.0f;
    return reading;
  }
  return {};
}

bool launch_request(const platform::Context& ctx, bool train, bool gamepad_request) {
  using platform::Key;
  return ctx.key_pressed(Key::Enter) ||
         (!train && (ctx.key_pressed(Key::ArrowLeft) || ctx.key_pressed(Key::ArrowRight) || gamepad_request));
}

bool launch_accepted(std::optional<double> missed_at, double now) {
  return !(missed_at && now - *missed_at < MISS_LOCK);
}

float paddle_direction(const platform::Context& ctx, float gamepad_dir) {
  using platform::Key;
  const bool left = ctx.key_held(Key::ArrowLeft);
  const bool right = ctx.key_held(Key::ArrowRight);
  const float keyboard = left == right ? 0.0f : (left ? -1.0f : 1.0f);
  // The keyboard wins over the gamepad.
  const float dir = keyboard != 0.0f ? keyboard : gamepad_dir;
  return std::clamp(dir, -1.0f, 1.0f);
}

}  // namespace quorvane::engine
