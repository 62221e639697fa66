/*
 * Holds the ten level rows and the routines that move a game between them. The rows add features
 * as the index grows: bounce speed jitter from the third, random direction changes from the fifth,
 * a fixed obstacle at the eighth and a moving one at the last two, plus speed and radius factors.
 * update_level_clock counts time only while the ball is in play. level_up promotes after
 * LEVEL_UP_TIME seconds of it, level_down demotes, and both re-apply the row through apply_level.
 * place_obstacle sets the obstacle's x from the absolute time.
 */
#include "engine/levels.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/dots.hpp"
#include "engine/playing_state.hpp"
#include "engine/settings.hpp"
#include "engine/sounds.hpp"

namespace quorvane::engine {

namespace {

using Range = std::pair<float, float>;
// Amplitude and period mean nothing for a fixed obstacle, so both are zero.
constexpr ObstacleKind kFixed{ObstacleKind::Kind::Fixed, 0.0f, 0.0f};
constexpr ObstacleKind moving(float amplitude, float period) {
  return ObstacleKind{ObstacleKind::Kind::Moving, amplitude, period};
}

}  // namespace

// Columns follow LevelSpec: bounce speed range, direction change (mean interval s, largest angle
// deg), obstacle, speed factor, radius factor; from index 5 on the ball shrinks to 0.85 and then
// 0.7 of its base radius.
const std::array<LevelSpec, 10> LEVELS{{
    {std::nullopt, std::nullopt, std::nullopt, 1.0f, 1.0f},
    {std::nullopt, std::nullopt, std::nullopt, 1.15f, 1.0f},
    {Range{0.95f, 1.05f}, std::nullopt, std::nullopt, 1.3f, 1.0f},
    {Range{0.85f, 1.15f}, std::nullopt, std::nullopt, 1.45f, 1.0f},
    {Range{0.8f, 1.2f}, Range{2.6f, 10.0f}, std::nullopt, 1.6f, 1.0f},
    {Range{0.75f, 1.25f}, Range{2.0f, 14.0f}, std::nullopt, 1.6f, 0.85f},
    {Range{0.7f, 1.3f}, Range{1.6f, 18.0f}, std::nullopt, 1.6f, 0.7f},
    {Range{0.7f, 1.3f}, Range{1.6f, 18.0f}, kFixed, 1.6f, 0.7f},
    {Range{0.7f, 1.3f}, Range{1.6f, 18.0f}, moving(0.35f, 10.0f), 1.6f, 0.7f},
    {Range{0.7f, 1.3f}, Range{1.6f, 18.0f}, moving(0.35f, 5.0f), 1.6f, 0.7f},
}};

void apply_level(PlayingState& state, float ball_dot_density) {
  // Requires level below LEVELS.size(); level_up and level_down keep it within 0..9.
  const LevelSpec& row = LEVELS[state.levels.level];
  const float radius = state.base_ball_radius_px * row.radius_factor;
  // Rows sharing a radius factor give the same radius, so the dots are only redrawn on a real change.
  if (!(radius == state.ball_radius_px)) {
    state.ball_dots = make_disc_dots(radius, ball_dot_density);
    state.ball_radius_px = radius;
    // The launch point follows the radius; a ball in flight keeps its position until launch_ball
    // resets it from here.
    state.ball_start = platform::Vec2{state.side_px * 0.5f, radius * 2.0f};
  }
  const float speed = state.base_ball_speed_px * row.speed_factor;
  const float s2 = state.ball_vel.x * state.ball_vel.x + state.ball_vel.y * state.ball_vel.y;
  // Scaling to the new magnitude keeps the direction; a ball at rest stays still and picks up the
  // new speed at its next launch. Example: base 200 at factor 1.15 gives 230.
  if (s2 > 0.0f) {
    const float scale = speed / std::sqrt(s2);
    state.ball_vel.x *= scale;
    state.ball_vel.y *= scale;
  }
  state.ball_speed_px = speed;
}

void update_level_clock(PlayingState& state, double now) {
  LevelProgress& levels = state.levels;
  // Stopping play folds the running span into level_elapsed, resuming starts a new span at now, so
  // only time in play counts.
  if (levels.clock_started_at && !state.in_play) {
    levels.level_elapsed += now - *levels.clock_started_at;
    levels.clock_started_at.reset();
  } else if (!levels.clock_started_at && state.in_play) {
    levels.clock_started_at = now;
  }
}

void level_down(PlayingState& state, const Settings& settings) {
  LevelProgress& levels = state.levels;
  // At the first level a miss costs nothing: the time already played there still counts.
  if (levels.level == 0) return;
  levels.level -= 1;
  levels.level_elapsed = 0.0;
  levels.clock_started_at.reset();
  // Dropping the pending turn makes step_ball schedule a fresh one under the new row.
  levels.next_turn_at.reset();
  apply_level(state, settings.ball_dot_density);
}

void level_up(PlayingState& state, const Settings& settings, const SoundBank& bank, double now) {
  LevelProgress& levels = state.levels;
  // At the top level there is nothing to gain, so the clock simply keeps running.
  if (levels.level >= LEVELS.size() - 1) return;
  // Example: 40 s banked plus a span started at 10 with now 15 gives 45, enough to promote.
  const double t = levels.level_elapsed + (levels.clock_started_at ? now - *levels.clock_started_at : 0.0);
  if (t < LEVEL_UP_TIME) return;
  levels.level += 1;
  levels.best_level = std::max(levels.best_level, levels.level);
  levels.level_elapsed = 0.0;
  // A running clock restarts at now and a stopped one stays stopped, so the new level's time
  // starts from zero either way.
  if (levels.clock_started_at) levels.clock_started_at = now;
  levels.next_turn_at.reset();
  apply_level(state, settings.ball_dot_density);
  if (settings.sound_on) play_sound(bank, SoundKind::LevelUp);
}

void place_obstacle(PlayingState& state, double now) {
  // Levels up to index 6 have no obstacle; step_ball uses the same test to skip the collision.
  if (state.levels.level <= 6) return;
  const std::optional<ObstacleKind>& obstacle = LEVELS[state.levels.level].obstacle;
  if (obstacle && obstacle->kind == ObstacleKind::Kind::Moving) {
    // The phase follows the absolute input time, not the time spent at the level.
    const float phase =
        static_cast<float>(now / static_cast<double>(obstacle->period) * (2.0 * std::numbers::pi));
    state.obstacle_x = state.side_px * 0.5f + std::sin(phase) * (state.side_px * obstacle->amplitude);
  } else {
    state.obstacle_x = state.side_px * 0.5f;
  }
}

}  // namespace quorvane::engine
