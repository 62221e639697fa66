/*
 * Moves the ball, paddle and obstacle of a game through time, measuring each move from timestamps
 * kept in PlayingState. launch_ball puts a resting ball in flight at a random angle and
 * move_paddle slides the paddle within the square. step_ball advances the ball, resolves the
 * walls, the paddle in Play or the bottom wall in Train, the obstacle, and the level's bounce
 * speed and direction changes, and returns the sound to play. It reads its level row from LEVELS
 * and draws from the calling thread's generator.
 */
#include "engine/physics.hpp"

#include <algorithm>
#include <cmath>

#include "engine/angles.hpp"
#include "engine/cycles.hpp"
#include "engine/levels.hpp"
#include "engine/playing_state.hpp"
#include "engine/random.hpp"

namespace quorvane::engine {

namespace {

struct Velocity {
  float x;
  float y;
};

// With y pointing down, a positive angle turns the velocity clockwise on screen.
Velocity turned(Velocity v, float degrees) {
  const float t = degrees * kDegToRad;
  const float c = std::cos(t);
  const float s = std::sin(t);
  // The usual 2D rotation of (x, y) by angle t.
  return Velocity{v.x * c - v.y * s, v.x * s + v.y * c};
}

// Seconds since an optional earlier time, floored at 0 (also for NaN), as f32.
float elapsed_since(std::optional<double> earlier, double now) {
  const double dt = earlier ? now - *earlier : 0.0;
  // A clock going backwards and NaN both give 0, so nothing ever moves backwards.
  return static_cast<float>(dt > 0.0 ? dt : 0.0);
}

}  // namespace

void launch_ball(PlayingState& state, double now) {
  if (state.in_play) return;
  // An angle drawn from [−60°, 60°), converted to radians.
  const float a = thread_rng().uniform(-LAUNCH_ANGLE_MAX, LAUNCH_ANGLE_MAX) * kDegToRad;
  state.ball_pos = state.ball_start;
  // a = 0 is straight down; a positive angle leans to the right.
  state.ball_vel = platform::Vec2{state.ball_speed_px * std::sin(a), state.ball_speed_px * std::cos(a)};
  state.in_play = true;
  // Restarting the step clock keeps the first step from covering the time the ball spent at rest.
  state.last_step_at = now;
  arm_autostart(state, now);
}

void move_paddle(PlayingState& state, float paddle_dir, double now) {
  const std::optional<double> prev = state.last_paddle_at;
  // The time is stored before use, so the first call only starts the interval and moves nothing.
  state.last_paddle_at = now;
  const float dt = elapsed_since(prev, now);
  const float x = (paddle_dir * state.paddle_speed_px) * dt + state.paddle_x;
  // Keeps the whole paddle inside: with hw = 56 and side 400, paddle_x stays within [56, 344].
  state.paddle_x = std::fmin(std::fmax(x, state.paddle_half_width), state.side_px - state.paddle_half_width);
}

std::optional<SoundKind> step_ball(PlayingState& state, double now) {
  const float dt = elapsed_since(state.last_step_at, now);
  // Each step covers the real time since the previous step or the launch.
  state.last_step_at = now;

  const float s = state.side_px;
  const float r = state.ball_radius_px;
  const float hw = state.paddle_half_width;
  const float hh = state.paddle_half_height;
  const LevelSpec& row = LEVELS[state.levels.level];
  Velocity v{state.ball_vel.x, state.ball_vel.y};
  float x = v.x * dt + state.ball_pos.x;
  float y = dt * v.y + state.ball_pos.y;
  std::optional<WallAxis> wall;
  bool hit = false;

  // Clamping the position and forcing the velocity sign inward stops a long step that overshoots
  // from leaving the ball stuck past a wall.
  if (x < r) {
    v.x = std::fabs(v.x);
    x = r;
    wall = WallAxis::Side;
  } else if (x > s - r) {
    v.x = -std::fabs(v.x);
    x = s - r;
    wall = WallAxis::Side;
  }
  if (y < r) {
    v.y = std::fabs(v.y);
    y = r;
    wall = WallAxis::TopBottom;  // a corner counts as the top
  }

  if (state.train) {
    if (y > s - r) {
      v.y = -std::fabs(v.y);
      y = s - r;
      wall = WallAxis::TopBottom;
    }
  } else if (v.y > 0.0f && r + y >= state.paddle_y - hh && std::fabs(x - state.paddle_x) <= r + hw) {
    // The return angle depends only on where the ball meets the paddle; the speed is kept.
    const float a = std::clamp((x - state.paddle_x) / hw, -1.0f, 1.0f) * PADDLE_DEFLECTION_MAX;
    const float speed = std::sqrt(v.x * v.x + v.y * v.y);
    v.x = std::sin(a) * speed;
    v.y = std::cos(a) * (-speed);
    // Set on the paddle's top face; with the v.y > 0 test this keeps the next step from hitting
    // again.
    y = (state.paddle_y - hh) - r;
    hit = true;
  } else if (y > s - r) {
    // A miss puts the ball back at its start at rest and returns early, skipping obstacle, jitter
    // and direction changes.
    state.ball_pos = state.ball_start;
    state.ball_vel = platform::Vec2{0.0f, 0.0f};
    state.in_play = false;
    state.missed_at = now;
    return SoundKind::Miss;
  }

  if (state.levels.level > 6) {
    // The obstacle is centred vertically in the square, at half the side.
    const float cy = s * 0.5f;
    const float dx = std::fabs(x - state.obstacle_x);
    const float dy = std::fabs(y - cy);
    if (dx <= r + hw && dy <= r + hh) {
      const float px = (r + hw) - dx;
      const float py = (r + hh) - dy;
      // Out along the axis of least penetration; the component is negated, not forced outwards.
      if (py > px) {
        x = x < state.obstacle_x ? (state.obstacle_x - hw) - r : (hw + state.obstacle_x) + r;
        v.x = -v.x;
      } else {
        y = y < cy ? (cy - hh) - r : (hh + cy) + r;
        v.y = -v.y;
      }
      // An obstacle hit counts like a paddle hit for the sound and the wall streak.
      hit = true;
    }
  }

  std::optional<SoundKind> event;
  if (hit) {
    // A hit clears the streak, so the larger kick only follows four bounces on the same axis with
    // no hit or other axis between them.
    state.last_wall.reset();
    state.same_wall_hits = 0;
    event = SoundKind::PaddleHit;
  } else if (wall) {
    if (state.last_wall == wall) {
      state.same_wall_hits += 1;
    } else {
      state.last_wall = wall;
      state.same_wall_hits = 1;
    }
    // A ball stuck bouncing on one axis gets a larger kick to break the pattern.
    const float a = state.same_wall_hits >= SAME_WALL_STREAK ? WALL_JITTER[1] : WALL_JITTER[0];
    v = turned(v, thread_rng().uniform(-a, a));
    if (row.bounce_speed_range) {
      const float u = thread_rng().uniform(row.bounce_speed_range->first, row.bounce_speed_range->second);
      const float s2 = v.x * v.x + v.y * v.y;
      if (s2 > 0.0f) {
        // The new speed comes from the row's nominal speed, not the current one: base 200, factor
        // 1.3 and u = 0.95 give 247.
        const float scale = (u * (state.base_ball_speed_px * row.speed_factor)) / std::sqrt(s2);
        v.x *= scale;
        v.y *= scale;
      }
    }
    event = SoundKind::WallBounce;
  }

  if (row.direction_change) {
    const auto [interval, angle] = *row.direction_change;
    Rng& rng = thread_rng();
    if (!state.levels.next_turn_at) {
      // The first step under such a row only schedules the first turn, 0.5 to 1.5 mean intervals
      // ahead; interval 2.6 gives 1.3 to 3.9 s.
      state.levels.next_turn_at = now + static_cast<double>(rng.uniform(0.5f * interval, 1.5f * interval));
    } else if (*state.levels.next_turn_at <= now) {
      // At most one turn per step, and the next is scheduled from now, not from the missed due
      // time.
      const float k = rng.uniform(-angle, angle);
      const float u = rng.uniform(0.5f * interval, 1.5f * interval);
      state.levels.next_turn_at = now + static_cast<double>(u);
      v = turned(v, k);
    }
  } else {
    // Rows without turns drop any pending time, so a later row starts its own schedule.
    state.levels.next_turn_at.reset();
  }

  // Position and velocity are written once, after every adjustment of the step.
  state.ball_pos = platform::Vec2{x, y};
  state.ball_vel = platform::Vec2{v.x, v.y};
  return event;
}

}  // namespace quorvane::engine
