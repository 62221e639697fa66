// Keyboard and gamepad controls of a game.
#pragma once

#include <optional>

#include "platform/context.hpp"
#include "platform/gamepad.hpp"

namespace quorvane::engine {

inline constexpr float GAMEPAD_DEAD_ZONE = 0.15f;
inline constexpr double MISS_LOCK = 2.0;

struct GamepadReading {
  float dir = 0.0f;      // -1 left .. +1 right
  bool request = false;  // asks for a launch
};

// Drains the service's events, then reads the first connected pad.
GamepadReading read_gamepad(platform::GamepadService& gamepad);

// Enter; in Play also an arrow key-down or the gamepad's request.
bool launch_request(const platform::Context& ctx, bool train, bool gamepad_request);
// Refused for MISS_LOCK seconds of input time after a miss.
bool launch_accepted(std::optional<double> missed_at, double now);
// Held arrows, else the gamepad; clamped to [-1, 1].
float paddle_direction(const platform::Context& ctx, float gamepad_dir);

}  // namespace quorvane::engine
