/*
 * Keeps a game's oscillation clock and turns its time into the three triangle-cycle values. The
 * clock reads oscillation_elapsed plus, while running, the time since oscillation_started_at.
 * Pausing banks the running span and arms autostart_at, which check_autostart turns into a restart
 * after AUTOSTART_DELAY seconds.
 */
#include "engine/cycles.hpp"

#include <cmath>

#include "engine/playing_state.hpp"
#include "engine/settings.hpp"

namespace quorvane::engine {

void toggle_oscillation(PlayingState& state, double now) {
  if (state.oscillation_started_at) {
    // Pausing banks the running segment and arms the automatic resume.
    state.oscillation_elapsed += now - *state.oscillation_started_at;
    state.oscillation_started_at.reset();
    state.autostart_at = now;
  } else {
    state.oscillation_started_at = now;
    state.autostart_at.reset();
  }
}

void reset_oscillation(PlayingState& state, double now) {
  state.oscillation_started_at.reset();
  state.oscillation_elapsed = 0.0;
  state.autostart_at = now;
}

void check_autostart(PlayingState& state, double now) {
  // The negated comparison also keeps waiting when now minus the arming time is NaN.
  if (!state.autostart_at || !(now - *state.autostart_at >= AUTOSTART_DELAY)) return;
  // Starts at this frame's time, not at the arming time plus the delay.
  if (!state.oscillation_started_at) state.oscillation_started_at = now;
  state.autostart_at.reset();
}

void arm_autostart(PlayingState& state, double now) {
  // Arms only while stopped with no resume pending, so a second call keeps the first arming time.
  if (!state.oscillation_started_at && !state.autostart_at) state.autostart_at = now;
}

double oscillation_time(const PlayingState& state, double now) {
  if (!state.oscillation_started_at) return state.oscillation_elapsed;
  return (now - *state.oscillation_started_at) + state.oscillation_elapsed;
}

float oscillation_value(float min, float max, float rate, double t) {
  // The floors keep the law defined for a zero, negative or NaN rate and for equal bounds.
  const double s = rate > MIN_CYCLE_RATE ? rate : MIN_CYCLE_RATE;
  const double lo = min;
  const double hi = max;
  const double up = hi / s;
  const double down = (hi - lo) / s;
  // The cycle rises from 0 to hi, falls to lo, then rises back to 0. For min -2, max 4, rate 1: up
  // is 4, down is 6, the period is 12, and t = 7 gives 4 - 3 = 1.
  double period = (up + down) - lo / s;
  if (!(period > MIN_CYCLE_PERIOD)) period = MIN_CYCLE_PERIOD;
  double p = std::fmod(t, period);
  // fmod keeps the sign of t, so a negative time is shifted into [0, period).
  if (p < 0.0) p += period;
  double value;
  if (p < up) {
    value = s * p;
  } else if (p < up + down) {
    value = hi - (p - up) * s;
  } else {
    value = ((p - up) - down) * s + lo;
  }
  return static_cast<float>(value);
}

CycleValues cycle_values(const Settings& settings, double t) {
  return CycleValues{
      oscillation_value(settings.horizontal_min, settings.horizontal_max, settings.horizontal_speed, t),
      oscillation_value(settings.vertical_min, settings.vertical_max, settings.vertical_speed, t),
      oscillation_value(settings.rotation_min, settings.rotation_max, settings.rotation_speed, t),
  };
}

}  // namespace quorvane::engine
