/*
 * Tests the triangle oscillation law and the clock that drives it. oscillation_value starts at 0,
 * rises at the given rate to max, falls to min, and climbs back to 0, repeating every 2 × (max −
 * min) / rate seconds. cycle_values applies this law to the horizontal, vertical and rotation
 * settings at one shared time. The clock lives in PlayingState as oscillation_elapsed,
 * oscillation_started_at (set while running) and autostart_at (set while armed).
 * toggle_oscillation, reset_oscillation, arm_autostart and check_autostart change it, and
 * oscillation_time reads it. A parameterised table pairs every start state with each event, and
 * single tests trace pause, wait and reset sequences.
 */
#include "engine/cycles.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "engine/playing_state.hpp"
#include "engine/settings.hpp"
#include "support/case_names.hpp"

namespace quorvane::engine {
namespace {

struct LawCase {
  float min, max, rate;
  double t;
  float expected;
};

class TriangleLaw : public ::testing::TestWithParam<LawCase> {};

// Builds a readable test name from the four inputs through number_name, so each instantiated case
// shows its bounds, rate and time.
std::string law_case_name(const ::testing::TestParamInfo<LawCase>& info) {
  using testing::number_name;
  const LawCase& c = info.param;
  return "from_" + number_name(c.min) + "_to_" + number_name(c.max) + "_rate_" + number_name(c.rate) +
         "_at_" + number_name(c.t);
}

TEST_P(TriangleLaw, GivesTheValueAtTimeT) {
  const LawCase c = GetParam();
  // The 1e-4 tolerance absorbs float rounding of the time-based phase.
  EXPECT_NEAR(oscillation_value(c.min, c.max, c.rate, c.t), c.expected, 1e-4f)
      << "bounds (" << c.min << ", " << c.max << ") rate " << c.rate << " at t = " << c.t;
}

INSTANTIATE_TEST_SUITE_P(
    DefaultCycles, TriangleLaw,
    ::testing::Values(
        // Horizontal (-10, 20) at 2: up 10 s, down 15 s, period 30 s.
        LawCase{-10, 20, 2, 0.0, 0}, LawCase{-10, 20, 2, 2.5, 5}, LawCase{-10, 20, 2, 10, 20},
        LawCase{-10, 20, 2, 12.5, 15}, LawCase{-10, 20, 2, 17.5, 5}, LawCase{-10, 20, 2, 25, -10},
        LawCase{-10, 20, 2, 27.5, -5}, LawCase{-10, 20, 2, 30, 0}, LawCase{-10, 20, 2, 31, 2},
        // Vertical (-1, 1) at 0.5: period 8 s.
        LawCase{-1, 1, 0.5f, 1, 0.5f}, LawCase{-1, 1, 0.5f, 2, 1}, LawCase{-1, 1, 0.5f, 4, 0},
        LawCase{-1, 1, 0.5f, 6, -1}, LawCase{-1, 1, 0.5f, 7, -0.5f},
        // Rotation (-0.5, 0.5) at 0.5: period 4 s.
        LawCase{-0.5f, 0.5f, 0.5f, 0.5, 0.25f}, LawCase{-0.5f, 0.5f, 0.5f, 1, 0.5f},
        LawCase{-0.5f, 0.5f, 0.5f, 3, -0.5f}, LawCase{-0.5f, 0.5f, 0.5f, 3.5, -0.25f}),
    law_case_name);

INSTANTIATE_TEST_SUITE_P(OtherBounds, TriangleLaw,
                         ::testing::Values(
                             // A zero bound removes its phase.
                             LawCase{0, 4, 1, 2, 2}, LawCase{0, 4, 1, 6, 2}, LawCase{-4, 0, 1, 2, -2},
                             LawCase{-4, 0, 1, 6, -2},
                             // Bounds the menu cannot produce follow the same law.
                             LawCase{2, 5, 1, 0, 0}, LawCase{2, 5, 1, 5, 5}, LawCase{2, 5, 1, 5.9, 4.1f},
                             LawCase{2, 5, 1, 6, 0}, LawCase{-5, -2, 1, 0, -4}, LawCase{-5, -2, 1, 1, -5},
                             LawCase{-5, -2, 1, 3, -3}, LawCase{-5, -2, 1, 5.999, -0.001f},
                             // Negative times keep the phase of the period.
                             LawCase{-10, 20, 2, -5, -10}),
                         law_case_name);

TEST(TriangleLawFloors, ARateAtOrBelowTheFloorMovesAtTheFloor) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Zero, negative, NaN and 0.0005 all move at the MIN_CYCLE_RATE floor. The 0.1 reached after 100
  // s puts that motion at 0.001 per second.
  for (const float rate : {0.0f, -3.0f, nan, 0.0005f, MIN_CYCLE_RATE}) {
    EXPECT_NEAR(oscillation_value(-10, 20, rate, 100.0), 0.1f, 1e-5f) << "rate " << rate;
    // The rise to 20 takes 20,000 s and the whole period 60,000 s.
    EXPECT_NEAR(oscillation_value(-10, 20, rate, 20000.0), 20.0f, 1e-3f) << "rate " << rate;
    // One whole 60,000 s period later, the value repeats the one at 100 s.
    EXPECT_NEAR(oscillation_value(-10, 20, rate, 60000.0 + 100.0), 0.1f, 1e-3f) << "rate " << rate;
  }
}

TEST(TriangleLawFloors, EqualBoundsStayPracticallyAtZero) {
  // With equal bounds the period is zero. The results must stay finite and tiny for any time up to
  // 1e9, including rate 0, which falls to the floor.
  for (const double t : {0.0, 1e-7, 0.5, 3.0, 1234.5678, 1e9}) {
    for (const float rate : {0.5f, 2.0f, 0.0f}) {
      const float value = oscillation_value(0, 0, rate, t);
      EXPECT_TRUE(std::isfinite(value));
      EXPECT_LT(std::fabs(value), std::max(rate, MIN_CYCLE_RATE) * 1e-6f + 1e-12f) << "t " << t;
    }
    const float value = oscillation_value(3, 3, 1.0f, t);
    // For (3, 3) the check is only that the result is finite.
    EXPECT_TRUE(std::isfinite(value)) << "t " << t;
  }
}

TEST(CycleValues, EachCycleReadsItsOwnBoundsAndRateAtOneTime) {
  Settings settings;
  settings.horizontal_min = -4;
  settings.horizontal_max = 8;
  settings.horizontal_speed = 1;
  settings.vertical_min = -2;
  settings.vertical_max = 2;
  settings.vertical_speed = 2;
  settings.rotation_min = -3;
  settings.rotation_max = 3;
  settings.rotation_speed = 0.5f;
  // One time, 3.0 s, is read for all three cycles, each with its own bounds and rate.
  const CycleValues v = cycle_values(settings, 3.0);
  EXPECT_FLOAT_EQ(v.h, 3.0f);   // still rising at 1 toward 8
  EXPECT_FLOAT_EQ(v.v, -2.0f);  // up to 2 at t = 1, down to -2 at t = 3
  EXPECT_FLOAT_EQ(v.r, 1.5f);   // still rising at 0.5 toward 3
}

// The oscillation clock: Stopped (armed or not) or Running, driven by Space, Ctrl+Space, an
// accepted launch and the passing of time.
enum class Start { StoppedUnarmed, StoppedArmed, Running };
// These name the test inputs. ThirtySecondsLater only changes the time passed to check_autostart.
enum class Event { Space, CtrlSpace, Launch, ThirtySecondsLater };

// One row of the state table: the start state, the event, and what must hold right after it.
struct ClockCase {
  Start start;
  Event event;
  bool running_after;
  std::optional<double> armed_at_after;  // absent: not armed
  double t_after;                        // oscillation time right after the event
};

// The stopped clock carries 7 s. Arming and starting both date from 100, and events happen at 110.
// A running clock therefore reads 7 + (110 − 100) = 17 at the event.
constexpr double kArmedAt = 100.0;
constexpr double kStartedAt = 100.0;
constexpr double kElapsed = 7.0;
constexpr double kNow = 110.0;

// Every start state carries the same 7 s elapsed. The armed and running states also set their own
// timestamp, and the unarmed state sets neither.
PlayingState clock_in(Start start) {
  PlayingState state;
  state.oscillation_elapsed = kElapsed;
  if (start == Start::StoppedArmed) state.autostart_at = kArmedAt;
  if (start == Start::Running) state.oscillation_started_at = kStartedAt;
  return state;
}

class OscillationClock : public ::testing::TestWithParam<ClockCase> {};

std::string clock_case_name(const ::testing::TestParamInfo<ClockCase>& info) {
  // The names are indexed by enum value, so these arrays must keep the enums' order.
  static const char* const starts[] = {"stopped_unarmed", "stopped_armed", "running"};
  static const char* const events[] = {"space", "ctrl_space", "launch", "thirty_seconds_later"};
  return std::string(starts[static_cast<int>(info.param.start)]) + "_then_" +
         events[static_cast<int>(info.param.event)];
}

TEST_P(OscillationClock, FollowsTheStateTable) {
  const ClockCase c = GetParam();
  PlayingState state = clock_in(c.start);
  double now = kNow;
  switch (c.event) {
    case Event::Space:
      toggle_oscillation(state, now);
      break;
    case Event::CtrlSpace:
      reset_oscillation(state, now);
      break;
    case Event::Launch:
      arm_autostart(state, now);
      break;
    case Event::ThirtySecondsLater:
      now = kArmedAt + AUTOSTART_DELAY + 0.25;  // the first frame at or after the delay
      break;
  }
  // check_autostart runs after every event, as a frame would. An armed clock whose delay has
  // passed therefore starts in this same step.
  check_autostart(state, now);
  EXPECT_EQ(state.oscillation_started_at.has_value(), c.running_after);
  if (c.running_after) {
    EXPECT_FALSE(state.autostart_at.has_value()) << "running is never armed";
  }
  EXPECT_EQ(state.autostart_at, c.armed_at_after);
  EXPECT_DOUBLE_EQ(oscillation_time(state, now), c.t_after);
}

INSTANTIATE_TEST_SUITE_P(
    EveryRow, OscillationClock,
    ::testing::Values(ClockCase{Start::StoppedUnarmed, Event::Space, true, std::nullopt, kElapsed},
                      ClockCase{Start::StoppedUnarmed, Event::CtrlSpace, false, kNow, 0.0},
                      ClockCase{Start::StoppedUnarmed, Event::Launch, false, kNow, kElapsed},
                      ClockCase{Start::StoppedArmed, Event::Space, true, std::nullopt, kElapsed},
                      ClockCase{Start::StoppedArmed, Event::CtrlSpace, false, kNow, 0.0},
                      ClockCase{Start::StoppedArmed, Event::Launch, false, kArmedAt, kElapsed},
                      ClockCase{Start::StoppedArmed, Event::ThirtySecondsLater, true, std::nullopt, kElapsed},
                      ClockCase{Start::Running, Event::Space, false, kNow, kElapsed + (kNow - kStartedAt)},
                      ClockCase{Start::Running, Event::CtrlSpace, false, kNow, 0.0},
                      ClockCase{Start::Running, Event::Launch, true, std::nullopt,
                                kElapsed + (kNow - kStartedAt)}),
    clock_case_name);

TEST(OscillationClock, AutomaticStartComesWithTheFirstFrameAtOrAfterTheDelay) {
  PlayingState state;
  arm_autostart(state, 10.0);  // first launch at T = 10
  arm_autostart(state, 20.0);  // a second launch after a miss does not move the arming
  // 39.999 falls just short of 10 + 30, so nothing starts. At 40.0 the clock starts at exactly
  // that time and the arming is cleared.
  check_autostart(state, 39.999);
  EXPECT_FALSE(state.oscillation_started_at);
  check_autostart(state, 40.0);
  ASSERT_TRUE(state.oscillation_started_at);
  EXPECT_DOUBLE_EQ(*state.oscillation_started_at, 40.0);
  EXPECT_FALSE(state.autostart_at);

  // A late frame starts at its own time, from t = 0.
  PlayingState late;
  arm_autostart(late, 10.0);
  check_autostart(late, 45.5);
  EXPECT_DOUBLE_EQ(*late.oscillation_started_at, 45.5);
  // The clock reads 1.0 rather than 6.5, because the wait past 40 is not counted.
  EXPECT_DOUBLE_EQ(oscillation_time(late, 46.5), 1.0);
}

TEST(OscillationClock, APauseHoldsTheValuesAndResumesByItselfThirtySecondsLater) {
  Settings settings;
  PlayingState state;
  // Running from 0 and pausing at 5 banks 5 s and arms at 5, so the automatic resume falls at 35.
  toggle_oscillation(state, 0.0);
  const CycleValues before = cycle_values(settings, oscillation_time(state, 5.0));
  toggle_oscillation(state, 5.0);
  // Twelve seconds paused: nothing moves.
  const CycleValues paused = cycle_values(settings, oscillation_time(state, 17.0));
  EXPECT_EQ(paused.h, before.h);
  EXPECT_EQ(paused.v, before.v);
  EXPECT_EQ(paused.r, before.r);
  // 30 s after the pause it goes on from where it stopped.
  check_autostart(state, 34.9);
  EXPECT_FALSE(state.oscillation_started_at);
  check_autostart(state, 35.0);
  EXPECT_DOUBLE_EQ(oscillation_time(state, 35.0), 5.0);
  EXPECT_DOUBLE_EQ(oscillation_time(state, 36.0), 6.0);
}

TEST(OscillationClock, SpaceDuringTheWaitStartsAtOnceAndCancelsTheAutomaticStart) {
  PlayingState state;
  arm_autostart(state, 0.0);
  toggle_oscillation(state, 10.0);
  EXPECT_FALSE(state.autostart_at);
  toggle_oscillation(state, 12.0);  // paused again: armed anew at 12, not at 0
  // 30 would be the start time had the arming from 0 survived. Only 42, which is 12 + 30, starts
  // the clock.
  check_autostart(state, 30.0);
  EXPECT_FALSE(state.oscillation_started_at);
  check_autostart(state, 42.0);
  EXPECT_TRUE(state.oscillation_started_at);
}

TEST(OscillationClock, ResetFromALargeValueShowsNeutralUntilTheAutomaticStart) {
  Settings settings;
  PlayingState state;
  toggle_oscillation(state, 0.0);
  // With the default settings the horizontal value has reached its maximum of 20 at t = 10.
  ASSERT_FLOAT_EQ(cycle_values(settings, oscillation_time(state, 10.0)).h, 20.0f);
  reset_oscillation(state, 10.0);
  // The reset zeroes the time and arms at 10. At time 0 all three cycles read 0 until the start at
  // 40, and one second after that the clock reads 1.0.
  for (const double now : {10.0, 20.0, 39.99}) {
    check_autostart(state, now);
    const CycleValues v = cycle_values(settings, oscillation_time(state, now));
    EXPECT_EQ(v.h, 0.0f);
    EXPECT_EQ(v.v, 0.0f);
    EXPECT_EQ(v.r, 0.0f);
  }
  check_autostart(state, 40.0);
  EXPECT_DOUBLE_EQ(oscillation_time(state, 41.0), 1.0);
}

}  // namespace
}  // namespace quorvane::engine
