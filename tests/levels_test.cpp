/*
 * Checks the level steps of a Play game: a level clock that counts only while the ball is in play,
 * a rise every 45 s up to level index 9, a one-level fall on a miss that keeps the best level, the
 * ball speed, radius and dots that apply_level derives, the obstacle position per level and time,
 * and the level-up sound. The fixture seeds the generator, builds a playing state, and drives each
 * frame through update_level_clock, level_up and place_obstacle in that order. Its miss helper
 * rests the ball at its start before level_down and level_up run.
 */
#include "engine/levels.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/game_start.hpp"
#include "engine/playing_state.hpp"
#include "engine/random.hpp"
#include "engine/settings.hpp"
#include "engine/sounds.hpp"
#include "platform/audio_output.hpp"
#include "platform/mixer.hpp"
#include "support/case_names.hpp"

namespace quorvane::engine {
namespace {

// Seconds between simulated frames; every time used below is a multiple of it, so a rise due at 45
// s lands exactly on a frame, e.g. play(0.0, 44.75) runs 180 frames.
constexpr double kFrame = 0.25;

// A default Play game whose ball is kept in play without moving, so that only the level steps run.
class Levels : public ::testing::Test {
 protected:
  Levels() {
    // Seeding before make_playing_state makes any random draws in the game reproducible from run
    // to run.
    thread_rng().seed(11);
    game = make_playing_state(settings, false);
  }

  // Runs the frame's level steps from `from` to `to`, the ball in play throughout.
  void play(double from, double to) {
    game.in_play = true;
    // The 1e-9 slack makes `to` inclusive against float accumulation, so play(45.0, 45.0) runs
    // exactly one frame.
    for (double now = from; now <= to + 1e-9; now += kFrame) frame(now);
  }
  void frame(double now) {
    // The clock is advanced before level_up reads it, and the obstacle is placed after a possible
    // level change in the same frame.
    update_level_clock(game, now);
    level_up(game, settings, bank, now);
    place_obstacle(game, now);
  }
  // The miss of the ball step, then the fall.
  void miss(double now) {
    // Stops the ball and puts it back at its start before the fall, so apply_level inside
    // level_down sees a ball at rest.
    game.in_play = false;
    game.ball_vel = {0.0f, 0.0f};
    game.ball_pos = game.ball_start;
    level_down(game, settings);
    level_up(game, settings, bank, now);
  }

  Settings settings;
  SoundBank bank;
  PlayingState game;
};

// Each pass checks that level index level-1 still holds at 44.75 s into the level and that the
// rise happens at 45.0 s with the elapsed time reset; after index 9, a further 200 s brings no
// rise.
TEST_F(Levels, RiseEveryFortyFiveSecondsInPlayUpToTheTenth) {
  double now = 0.0;
  for (std::uint64_t level = 1; level <= 9; ++level) {
    play(now, now + 44.75);
    EXPECT_EQ(game.levels.level, level - 1) << "just before " << 45 * level << " s";
    play(now + 45.0, now + 45.0);
    EXPECT_EQ(game.levels.level, level) << "at " << 45 * level << " s";
    EXPECT_EQ(game.levels.best_level, level);
    EXPECT_DOUBLE_EQ(game.levels.level_elapsed, 0.0);
    now += 45.0;
  }
  play(now, now + 200.0);
  EXPECT_EQ(game.levels.level, 9u);
}

TEST_F(Levels, OnlyTimeWithTheBallMovingCounts) {
  game.in_play = false;
  // Frames before the launch leave the clock idle.
  for (double now = 0.0; now < 10.0; now += kFrame) frame(now);  // waiting before the launch
  play(10.0, 40.0);
  game.in_play = false;
  for (double now = 40.25; now < 42.0; now += kFrame) frame(now);  // the lock after a miss
  // 30.25 s counted up to the frame that saw the ball at rest, so 14.75 s more are needed.
  play(42.0, 56.5);
  EXPECT_EQ(game.levels.level, 0u);
  // 30.25 s plus the 14.5 s played from 42.0 to 56.5 is 44.75 s, so the rise comes on the very
  // next frame, at 56.75 s.
  play(56.75, 56.75);
  EXPECT_EQ(game.levels.level, 1u);
}

TEST_F(Levels, AMissAboveTheFirstLevelFallsOneAndRestartsItsTime) {
  game.levels.level = 3;
  game.levels.best_level = 3;
  // Applies the ball parameters of level index 3 so the fall below starts from a consistent ball.
  apply_level(game, settings.ball_dot_density);
  play(0.0, 30.0);
  miss(30.0);
  EXPECT_EQ(game.levels.level, 2u);
  EXPECT_EQ(game.levels.best_level, 3u);
  EXPECT_DOUBLE_EQ(game.levels.level_elapsed, 0.0);
  // The fall clears both optional timestamps; the clock restarts only with a frame in play, as the
  // next lines show.
  EXPECT_FALSE(game.levels.clock_started_at);
  EXPECT_FALSE(game.levels.next_turn_at);
  // The clock waits for the next launch.
  for (double now = 30.25; now < 40.0; now += kFrame) frame(now);
  EXPECT_FALSE(game.levels.clock_started_at);
  play(40.0, 40.0);
  EXPECT_DOUBLE_EQ(*game.levels.clock_started_at, 40.0);
}

TEST_F(Levels, AMissAtTheFirstLevelCostsNoTime) {
  play(0.0, 30.0);
  miss(30.0);
  // At level index 0 there is nowhere to fall, so the level stays and its elapsed time is not
  // reset.
  EXPECT_EQ(game.levels.level, 0u);
  frame(30.25);  // the clock stops here and keeps the 30.25 s
  EXPECT_NEAR(game.levels.level_elapsed, 30.25, 1e-9);
  // Counting resumes at 40.0 s from 30.25 s, so 45 s is reached at 40.0 + 14.75 = 54.75 s.
  play(40.0, 54.5);
  EXPECT_EQ(game.levels.level, 0u);
  play(54.75, 54.75);
  EXPECT_EQ(game.levels.level, 1u);
}

TEST_F(Levels, BestLevelNeverFalls) {
  game.levels.level = 5;
  game.levels.best_level = 5;
  // Two misses take the level from 5 to 3, while best_level keeps its peak.
  miss(1.0);
  miss(2.0);
  EXPECT_EQ(game.levels.level, 3u);
  EXPECT_EQ(game.levels.best_level, 5u);
}

TEST_F(Levels, TheSpeedFollowsTheRowAndKeepsTheDirection) {
  game.levels.level = 3;
  apply_level(game, settings.ball_dot_density);
  // A velocity of length ball_speed_px pointing along (0.6, 0.8), so a rescale can be checked for
  // direction.
  game.ball_vel = {0.6f * game.ball_speed_px, 0.8f * game.ball_speed_px};
  const DotList dots = game.ball_dots;
  game.levels.level = 4;
  apply_level(game, settings.ball_dot_density);
  const float speed = std::hypot(game.ball_vel.x, game.ball_vel.y);
  // Level index 4 runs at 1.6 times the base speed; the velocity is scaled to that length and
  // keeps its unit direction.
  EXPECT_NEAR(speed, 1.6f * game.base_ball_speed_px, 1e-3f);
  EXPECT_NEAR(game.ball_vel.x / speed, 0.6f, 1e-5f);
  EXPECT_NEAR(game.ball_vel.y / speed, 0.8f, 1e-5f);
  EXPECT_FLOAT_EQ(game.ball_speed_px, 1.6f * game.base_ball_speed_px);
  EXPECT_FLOAT_EQ(game.ball_radius_px, game.base_ball_radius_px);
  EXPECT_EQ(game.ball_dots.size(), dots.size());
  // The radius is unchanged between indexes 3 and 4, so the dot pattern is kept, checked here by
  // the first dot.
  EXPECT_EQ(game.ball_dots.data()->x, dots.data()->x) << "same radius, same dots";

  // A ball at rest stays at rest; the next launch takes the new speed.
  game.ball_vel = {0.0f, 0.0f};
  game.levels.level = 1;
  apply_level(game, settings.ball_dot_density);
  EXPECT_EQ(game.ball_vel, (platform::Vec2{0.0f, 0.0f}));
  EXPECT_FLOAT_EQ(game.ball_speed_px, 1.15f * game.base_ball_speed_px);
}

TEST_F(Levels, TheRadiusChangesOnlyBetweenTheFifthSixthAndSeventhLevels) {
  const float base = game.base_ball_radius_px;
  game.ball_pos = {123.0f, 234.0f};
  game.levels.level = 5;
  apply_level(game, settings.ball_dot_density);
  // At level index 5 the radius is 0.85 times the base, every dot lies within it, and ball_start
  // is recomputed as x 200 and y twice the new radius.
  EXPECT_FLOAT_EQ(game.ball_radius_px, base * 0.85f);
  EXPECT_EQ(game.ball_dots.size(), 145u);  // 4 x pi x 27.2^2 / 64
  for (const Dot& dot : game.ball_dots)
    EXPECT_LE(dot.x * dot.x + dot.y * dot.y, base * 0.85f * (base * 0.85f));
  EXPECT_EQ(game.ball_start, (platform::Vec2{200.0f, base * 0.85f * 2.0f}));
  // apply_level moves the start point but not a ball already placed elsewhere.
  EXPECT_EQ(game.ball_pos, (platform::Vec2{123.0f, 234.0f})) << "the ball keeps its place";

  game.levels.level = 6;
  apply_level(game, settings.ball_dot_density);
  EXPECT_FLOAT_EQ(game.ball_radius_px, base * 0.7f);
  const DotList at_six = game.ball_dots;
  game.levels.level = 7;
  apply_level(game, settings.ball_dot_density);
  // Indexes 6 and 7 share the 0.7 radius, so the dots must match one by one.
  ASSERT_EQ(game.ball_dots.size(), at_six.size());
  for (std::size_t i = 0; i < at_six.size(); ++i) EXPECT_EQ(game.ball_dots[i].x, at_six[i].x);
}

TEST_F(Levels, FallingFromTheSixthLevelRestoresTheBaseBall) {
  game.levels.level = 5;
  apply_level(game, settings.ball_dot_density);
  const platform::Vec2 old_start = game.ball_start;
  // miss places the ball at the level-5 start before level_down restores the base radius and
  // recomputes ball_start.
  miss(1.0);
  EXPECT_EQ(game.levels.level, 4u);
  EXPECT_FLOAT_EQ(game.ball_radius_px, game.base_ball_radius_px);
  // 201 dots for the base radius, against 145 at 0.85 of it.
  EXPECT_EQ(game.ball_dots.size(), 201u);
  EXPECT_EQ(game.ball_start, (platform::Vec2{200.0f, game.base_ball_radius_px * 2.0f}));
  EXPECT_EQ(game.ball_pos, old_start) << "the resting ball waits for its next launch";
}

// One obstacle check: the level index, the absolute time and the expected obstacle_x.
struct ObstacleCase {
  std::uint64_t level;
  double now;
  float x;
};

class ObstaclePlace : public Levels, public ::testing::WithParamInterface<ObstacleCase> {};

TEST_P(ObstaclePlace, FollowsTheRowsObstacle) {
  const ObstacleCase c = GetParam();
  game.levels.level = c.level;
  // -1 marks "not placed", so a level without an obstacle leaves it visible as untouched.
  game.obstacle_x = -1.0f;
  place_obstacle(game, c.now);
  EXPECT_NEAR(game.obstacle_x, c.x, 1e-3f) << "level index " << c.level << " at " << c.now;
}

// Index 6 has no obstacle, index 7 holds it at 200, and indexes 8 and 9 move it between 340 and 60
// over time; 1002.5 s gives the same place as 2.5 s.
INSTANTIATE_TEST_SUITE_P(Levels, ObstaclePlace,
                         ::testing::Values(ObstacleCase{6, 2.5, -1.0f},  // no obstacle: untouched
                                           ObstacleCase{7, 2.5, 200.0f}, ObstacleCase{8, 0.0, 200.0f},
                                           ObstacleCase{8, 2.5, 340.0f}, ObstacleCase{8, 7.5, 60.0f},
                                           ObstacleCase{8, 1002.5, 340.0f},  // absolute time
                                           ObstacleCase{9, 1.25, 340.0f}, ObstacleCase{9, 3.75, 60.0f}),
                         [](const auto& info) {
                           // Builds each test name from the level index and the time, through the
                           // support helper number_name.
                           return "level_index_" + std::to_string(info.param.level) + "_at_" +
                                  testing::number_name(info.param.now);
                         });

// The level-up sound goes to the output's mixer while the sound setting is on.
TEST_F(Levels, ALevelRisePlaysItsSoundOnlyWithTheSoundOn) {
  // The bank takes ownership of the output, so the shared mixer is kept aside to count voices
  // afterwards.
  auto output = std::make_unique<platform::AudioOutput>();
  output->mixer = std::make_shared<platform::Mixer>(2, 48000);
  std::shared_ptr<platform::Mixer> mixer = output->mixer;
  bank.output = std::move(output);
  for (DecodedSound& sound : bank.sounds) {
    // Each sound is 480 mono samples at 48000 Hz, enough for the mixer to accept a voice.
    sound.samples = std::make_shared<const std::vector<float>>(std::vector<float>(480, 0.1f));
    sound.channels = 1;
    sound.sample_rate = 48000;
  }
  play(0.0, 45.0);
  EXPECT_EQ(game.levels.level, 1u);
  // The rise at 45 s adds one voice; with sound off, the rise at 90 s adds none, so the count
  // stays at 1.
  EXPECT_EQ(platform::mixer_voice_count(*mixer), 1u);
  settings.sound_on = false;
  play(45.25, 90.0);
  EXPECT_EQ(game.levels.level, 2u);
  EXPECT_EQ(platform::mixer_voice_count(*mixer), 1u);
}

}  // namespace
}  // namespace quorvane::engine
