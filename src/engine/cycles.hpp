// The oscillation clock and the three triangle cycles it drives.
#pragma once

namespace quorvane::engine {

struct PlayingState;
struct Settings;

inline constexpr double AUTOSTART_DELAY = 30.0;
inline constexpr float MIN_CYCLE_RATE = 0.001f;
inline constexpr double MIN_CYCLE_PERIOD = 1e-6;

void toggle_oscillation(PlayingState& state, double now);
void reset_oscillation(PlayingState& state, double now);
void check_autostart(PlayingState& state, double now);
void arm_autostart(PlayingState& state, double now);
double oscillation_time(const PlayingState& state, double now);

float oscillation_value(float min, float max, float rate, double t);

struct CycleValues {
  float h = 0.0f;  // Δ
  float v = 0.0f;  // Δ
  float r = 0.0f;  // degrees, the whole angle
};
CycleValues cycle_values(const Settings& settings, double t);

}  // namespace quorvane::engine
