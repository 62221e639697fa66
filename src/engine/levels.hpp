// The ten levels of a game and the progress through them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace quorvane::engine {

struct PlayingState;
struct Settings;
struct SoundBank;

struct ObstacleKind {
  enum class Kind : std::uint8_t { Fixed, Moving } kind = Kind::Fixed;
  float amplitude = 0.0f;  // Moving: fraction of the side
  float period = 0.0f;     // Moving: seconds
};

struct LevelSpec {
  std::optional<std::pair<float, float>> bounce_speed_range;  // (low, high)
  std::optional<std::pair<float, float>> direction_change;    // (mean interval s, largest angle deg)
  std::optional<ObstacleKind> obstacle;
  float speed_factor = 1.0f;
  float radius_factor = 1.0f;
};

extern const std::array<LevelSpec, 10> LEVELS;

struct LevelProgress {
  std::optional<double> clock_started_at;
  std::optional<double> next_turn_at;
  std::uint64_t level = 0;
  std::uint64_t best_level = 0;
  double level_elapsed = 0.0;
};

inline constexpr double LEVEL_UP_TIME = 45.0;

void apply_level(PlayingState& state, float ball_dot_density);
void update_level_clock(PlayingState& state, double now);
void level_down(PlayingState& state, const Settings& settings);
// Plays LevelUp through the bank while sound_on is set.
void level_up(PlayingState& state, const Settings& settings, const SoundBank& bank, double now);
void place_obstacle(PlayingState& state, double now);

}  // namespace quorvane::engine
