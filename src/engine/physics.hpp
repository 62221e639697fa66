// Ball, paddle and obstacle movement inside the random-dot square.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "engine/sounds.hpp"

namespace quorvane::engine {

struct PlayingState;

// The edge that a wall bounce came from.
enum class WallAxis : std::uint8_t { Side, TopBottom };

inline constexpr float LAUNCH_ANGLE_MAX = 60.0f;            // degrees from straight down
inline constexpr float PADDLE_DEFLECTION_MAX = 1.0471976f;  // radians from straight up at the ends
// Random turn at a wall bounce, in degrees: the small one, then the one for a streak.
inline constexpr std::array<float, 2> WALL_JITTER{6.0f, 25.0f};
inline constexpr std::uint32_t SAME_WALL_STREAK = 4;

// Sends a ball at rest from its start position; nothing while it is in play.
void launch_ball(PlayingState& state, double now);
// Play only: moves the paddle for the time since the previous Play frame.
void move_paddle(PlayingState& state, float paddle_dir, double now);
// One step of the moving ball; the sound event of the step, if any.
std::optional<SoundKind> step_ball(PlayingState& state, double now);

}  // namespace quorvane::engine
