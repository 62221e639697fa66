/*
 * Exercises the ball and paddle physics of a playing state built from default settings: launching,
 * stepping the ball against the paddle, the walls, the miss line and the obstacle, and moving the
 * paddle. The fixture places the ball and sets the last step time, so a step at now + dt first
 * moves the ball by exactly vel x dt and only then resolves collisions. Random draws come from the
 * shared thread generator. The fixture seeds it, so launch angles, jitters and turn times repeat
 * from run to run. The parameterised suites reuse the same fixture through gtest value parameters.
 */
#include "engine/physics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

#include "engine/angles.hpp"
#include "engine/game_start.hpp"
#include "engine/levels.hpp"
#include "engine/playing_state.hpp"
#include "engine/random.hpp"
#include "engine/settings.hpp"
#include "support/case_names.hpp"

namespace quorvane::engine {
namespace {

// Length of a velocity. Launches and bounces use it to check that the speed was kept or drawn in
// range.
float speed_of(platform::Vec2 v) {
  return std::hypot(v.x, v.y);
}
// Angle of a velocity from straight up, in degrees, positive to the right.
float degrees_from_up(platform::Vec2 v) {
  // Screen y grows downwards, so -y points up: a ball rising straight gives 0 and one moving right
  // gives +90.
  return std::atan2(v.x, -v.y) / kDegToRad;
}
// Signed angle in degrees from a to b, taken from the cross product (sine) and the dot product
// (cosine). Because y points down, a positive angle is a clockwise turn on screen.
float turn_between(platform::Vec2 a, platform::Vec2 b) {
  return std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y) / kDegToRad;
}

// Default settings: side 400, ball radius 32, paddle half sizes 56 x 10 at y 372, speed 200.
class Physics : public ::testing::Test {
 protected:
  Physics() {
    // Seeding here means every draw from the shared generator in a test, such as a launch angle, a
    // bounce jitter or a turn time, comes out the same on each run.
    thread_rng().seed(5);
    game = make_playing_state(Settings{}, false);
  }
  // A ball moving from `pos` at `vel`; the next step at now + dt moves it by vel x dt.
  void moving(platform::Vec2 pos, platform::Vec2 vel, double now = 10.0) {
    game.in_play = true;
    game.ball_pos = pos;
    game.ball_vel = vel;
    game.last_step_at = now;
  }
  // The result is the sound the step caused, or empty when nothing was hit or missed.
  std::optional<SoundKind> step_after(double dt, double now = 10.0) { return step_ball(game, now + dt); }

  PlayingState game;
};

TEST_F(Physics, ALaunchLeavesTheStartDownwardsAtTheLaunchSpeed) {
  // Two hundred launches check the random launch angle over many draws rather than just one.
  for (int i = 0; i < 200; ++i) {
    game.in_play = false;
    game.ball_pos = {1.0f, 1.0f};
    launch_ball(game, 3.0);
    ASSERT_TRUE(game.in_play);
    EXPECT_EQ(game.ball_pos, (platform::Vec2{200.0f, 64.0f}));
    EXPECT_NEAR(speed_of(game.ball_vel), 200.0f, 1e-3f);
    // Angle measured from straight down (atan2 of x over +y). It must stay within ±60 degrees.
    const float from_down = std::atan2(game.ball_vel.x, game.ball_vel.y) / kDegToRad;
    EXPECT_GE(from_down, -60.0f - 1e-3f);
    EXPECT_LT(from_down, 60.0f + 1e-3f);
    EXPECT_EQ(game.last_step_at, 3.0);
  }
  // The step of the launch frame does not move the ball.
  const platform::Vec2 at = game.ball_pos;
  // last_step_at equals the launch time, so a step at that same moment covers zero time.
  EXPECT_FALSE(step_ball(game, 3.0));
  EXPECT_EQ(game.ball_pos, at);
}

TEST_F(Physics, ALaunchWhileInPlayDoesNothingAndAFirstLaunchArmsTheAutomaticStart) {
  launch_ball(game, 1.0);
  // The first launch records its time in autostart_at.
  EXPECT_EQ(game.autostart_at, 1.0);
  const platform::Vec2 vel = game.ball_vel;
  game.ball_pos = {100.0f, 100.0f};
  // A second launch while in play must leave velocity, position and last_step_at as they were.
  launch_ball(game, 2.0);
  EXPECT_EQ(game.ball_vel, vel);
  EXPECT_EQ(game.ball_pos, (platform::Vec2{100.0f, 100.0f}));
  EXPECT_EQ(game.last_step_at, 1.0);
}

// The paddle is centred at x 200 with its top at 362, which puts the return line for a ball of
// radius 32 at y 330. Its reach is 56 + 32 = 88 on each side, from 112 to 288.
struct ReturnCase {
  float x, y_after;  // candidate position after the step
  bool returned;
};

class PaddleReturn : public Physics, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(PaddleReturn, FromTheReturnLineWithinReach) {
  const ReturnCase c = GetParam();
  // The ball starts 10 px above the candidate y and moves down at 100 px/s, so the 0.1 s step
  // lands exactly on y_after.
  moving({c.x, c.y_after - 10.0f}, {0.0f, 100.0f});
  const std::optional<SoundKind> event = step_after(0.1);
  if (c.returned) {
    EXPECT_EQ(event, SoundKind::PaddleHit);
    // A returned ball is lifted back to the return line, however far below it the step ended.
    EXPECT_FLOAT_EQ(game.ball_pos.y, 330.0f);
    EXPECT_LT(game.ball_vel.y, 0.0f);
  } else {
    EXPECT_FALSE(event);
    EXPECT_FLOAT_EQ(game.ball_pos.y, c.y_after);
  }
}

// Both edges are probed: y 329.5 is still above the line, x 288 and 112 lie exactly at the reach,
// and 288.5 and 111.5 lie half a pixel outside it.
INSTANTIATE_TEST_SUITE_P(
    Defaults, PaddleReturn,
    ::testing::Values(ReturnCase{200.0f, 329.5f, false}, ReturnCase{200.0f, 330.0f, true},
                      ReturnCase{288.0f, 331.0f, true}, ReturnCase{112.0f, 331.0f, true},
                      ReturnCase{288.5f, 331.0f, false}, ReturnCase{111.5f, 331.0f, false},
                      // Below the top edge but above the miss line: still lifted.
                      ReturnCase{200.0f, 360.0f, true}, ReturnCase{200.0f, 368.0f, true}),
    [](const auto& info) {
      return "x_" + testing::number_name(info.param.x) + "_y_" + testing::number_name(info.param.y_after);
    });

// The miss line is 368, the lowest y a ball of radius 32 reaches inside side 400. At x 50 the ball
// is out of the paddle's reach.
TEST_F(Physics, APassingBallIsMissedOnlyPastTheMissLine) {
  game.last_wall = WallAxis::Side;
  game.same_wall_hits = 2;
  moving({50.0f, 358.0f}, {0.0f, 100.0f});
  // 358 + 100 x 0.1 = 368 exactly, and a ball on the line is not missed.
  EXPECT_FALSE(step_after(0.1));
  EXPECT_FLOAT_EQ(game.ball_pos.y, 368.0f);
  game.levels.next_turn_at = 99.0;  // a miss leaves it as it is
  moving({50.0f, 358.0f}, {0.0f, 100.0f});
  // A step a hair longer ends just past 368, which is a miss.
  EXPECT_EQ(step_after(0.1001), SoundKind::Miss);
  // A miss parks the ball at its start, stops it and ends play, but keeps the wall streak and the
  // turn timer.
  EXPECT_EQ(game.ball_pos, game.ball_start);
  EXPECT_EQ(game.ball_vel, (platform::Vec2{0.0f, 0.0f}));
  EXPECT_FALSE(game.in_play);
  EXPECT_EQ(game.missed_at, 10.1001);
  EXPECT_EQ(game.last_wall, WallAxis::Side);
  EXPECT_EQ(game.same_wall_hits, 2u);
  EXPECT_EQ(game.levels.next_turn_at, 99.0);
}

TEST_F(Physics, ABallMovingUpThroughThePaddleIsNotReturned) {
  // The ball overlaps the paddle but is rising, and only a ball moving down is returned.
  moving({200.0f, 350.0f}, {0.0f, -100.0f});
  EXPECT_FALSE(step_after(0.05));
  EXPECT_FLOAT_EQ(game.ball_pos.y, 345.0f);
  EXPECT_LT(game.ball_vel.y, 0.0f);
}

struct DeflectionCase {
  float offset;  // ball x - paddle x where it meets the paddle
  float degrees_from_up;
};

class PaddleDeflection : public Physics, public ::testing::WithParamInterface<DeflectionCase> {};

TEST_P(PaddleDeflection, DependsOnlyOnWhereTheBallMeetsThePaddle) {
  const DeflectionCase c = GetParam();
  // y 320 + 160 x 0.1 ends at 336, past the return line of 330, so every case is a hit. The
  // incoming sideways 30 does not change the angle.
  moving({200.0f + c.offset, 320.0f}, {30.0f, 160.0f});
  game.ball_pos.x -= 30.0f * 0.1f;  // so that x lands exactly at the offset
  EXPECT_EQ(step_after(0.1), SoundKind::PaddleHit);
  EXPECT_NEAR(degrees_from_up(game.ball_vel), c.degrees_from_up, 1e-3f);
  // The offset sets the new direction, while the speed stays that of the incoming velocity.
  EXPECT_NEAR(speed_of(game.ball_vel), std::hypot(30.0f, 160.0f), 1e-3f);
}

// The angle grows linearly with the offset: offset 28 gives 30 degrees and the half width 56 gives
// 60. Beyond that it holds at ±60, as 80 and -88 show.
INSTANTIATE_TEST_SUITE_P(Defaults, PaddleDeflection,
                         ::testing::Values(DeflectionCase{0.0f, 0.0f}, DeflectionCase{28.0f, 30.0f},
                                           DeflectionCase{56.0f, 60.0f}, DeflectionCase{80.0f, 60.0f},
                                           DeflectionCase{-56.0f, -60.0f}, DeflectionCase{-88.0f, -60.0f}),
                         [](const auto& info) {
                           return "offset_" + testing::number_name(info.param.offset);
                         });

TEST_F(Physics, ACornerReflectsBothComponentsAndCountsAsTheTop) {
  moving({40.0f, 40.0f}, {-100.0f, -100.0f});
  EXPECT_EQ(step_after(0.2), SoundKind::WallBounce);
  // From (40, 40) the 0.2 s step would reach (20, 20). Both coordinates are past radius 32, so the
  // ball is clamped to (32, 32) and both velocity components flip.
  EXPECT_EQ(game.ball_pos, (platform::Vec2{32.0f, 32.0f}));
  EXPECT_GT(game.ball_vel.x, 0.0f);
  EXPECT_GT(game.ball_vel.y, 0.0f);
  EXPECT_EQ(game.last_wall, WallAxis::TopBottom);
  EXPECT_EQ(game.same_wall_hits, 1u);
}

// The jitter of a wall bounce comes from the shared generator: a copy seeded alike predicts it.
TEST_F(Physics, RepeatedBouncesOnOneAxisGetTheLargerJitterFromTheFourth) {
  // One expected bounce: the start, the velocity, the axis it is recorded on, the streak count
  // after it, and the half width of its jitter in degrees.
  struct Bounce {
    platform::Vec2 pos, vel;
    WallAxis axis;
    std::uint32_t hits;
    float jitter;
  };
  // Bounces alternate between the left and right walls, so the Side streak counts from 1 to 5. A
  // top bounce restarts the count, and the next side bounce starts again at 1.
  const Bounce bounces[] = {
      {{40.0f, 200.0f}, {-100.0f, 10.0f}, WallAxis::Side, 1, 6.0f},
      {{360.0f, 200.0f}, {100.0f, 10.0f}, WallAxis::Side, 2, 6.0f},
      {{40.0f, 200.0f}, {-100.0f, 10.0f}, WallAxis::Side, 3, 6.0f},
      {{360.0f, 200.0f}, {100.0f, 10.0f}, WallAxis::Side, 4, 25.0f},
      {{40.0f, 200.0f}, {-100.0f, 10.0f}, WallAxis::Side, 5, 25.0f},
      {{200.0f, 40.0f}, {10.0f, -100.0f}, WallAxis::TopBottom, 1, 6.0f},  // another axis restarts
      {{40.0f, 200.0f}, {-100.0f, 10.0f}, WallAxis::Side, 1, 6.0f},
  };
  for (const Bounce& b : bounces) {
    Rng expected;
    expected.seed(1234);
    thread_rng().seed(1234);
    moving(b.pos, b.vel);
    ASSERT_EQ(step_after(0.1), SoundKind::WallBounce);
    EXPECT_EQ(game.last_wall, b.axis);
    EXPECT_EQ(game.same_wall_hits, b.hits);
    // Both generators are reseeded before each bounce, so the step's jitter equals this first
    // draw.
    const float jitter = expected.uniform(-b.jitter, b.jitter);
    platform::Vec2 reflected = b.vel;
    if (b.axis == WallAxis::Side) reflected.x = -reflected.x;
    if (b.axis == WallAxis::TopBottom) reflected.y = -reflected.y;
    // The jitter is the angle between a pure mirror reflection and the velocity the step produced.
    EXPECT_NEAR(turn_between(reflected, game.ball_vel), jitter, 1e-3f) << "bounce " << b.hits;
    EXPECT_NEAR(speed_of(game.ball_vel), speed_of(b.vel), 1e-3f) << "level 1 keeps the speed";
  }
}

TEST_F(Physics, AtTheThirdLevelWallBouncesDrawTheSpeedAndPaddleHitsKeepIt) {
  game.levels.level = 2;
  // Level index 2 scales the base speed by 1.3. Each wall bounce then draws a speed within 5%
  // either side of that.
  const float base = game.base_ball_speed_px * 1.3f;
  for (int i = 0; i < 100; ++i) {
    moving({360.0f, 200.0f}, {150.0f, 40.0f});
    ASSERT_EQ(step_after(0.1), SoundKind::WallBounce);
    const float speed = speed_of(game.ball_vel);
    EXPECT_GE(speed, 0.95f * base - 1e-3f);
    EXPECT_LT(speed, 1.05f * base + 1e-3f);
  }
  moving({200.0f, 320.0f}, {0.0f, 123.0f});
  ASSERT_EQ(step_after(0.1), SoundKind::PaddleHit);
  // A paddle hit keeps the incoming speed of 123 rather than drawing the level's.
  EXPECT_NEAR(speed_of(game.ball_vel), 123.0f, 1e-3f);
}

TEST_F(Physics, AtTheFifthLevelTheBallTurnsAtRandomMoments) {
  game.levels.level = 4;
  moving({200.0f, 200.0f}, {0.0f, 100.0f});
  // A zero-length step at level index 4 only schedules the first turn, 1.3 to 3.9 s ahead.
  EXPECT_FALSE(step_after(0.0));
  ASSERT_TRUE(game.levels.next_turn_at);
  EXPECT_GE(*game.levels.next_turn_at, 10.0 + 1.3 - 1e-6);
  EXPECT_LT(*game.levels.next_turn_at, 10.0 + 3.9 + 1e-6);
  EXPECT_EQ(game.ball_vel, (platform::Vec2{0.0f, 100.0f})) << "no turn in the step that times the first";

  for (int turn = 0; turn < 20; ++turn) {
    const double at = *game.levels.next_turn_at;
    game.ball_pos = {200.0f, 200.0f};
    game.last_step_at = at;
    const platform::Vec2 before = game.ball_vel;
    // A step exactly at the scheduled moment turns the velocity by at most 10 degrees and
    // schedules the next turn 1.3 to 3.9 s later.
    step_ball(game, at);
    EXPECT_LE(std::fabs(turn_between(before, game.ball_vel)), 10.0f + 1e-3f);
    EXPECT_GE(*game.levels.next_turn_at, at + 1.3 - 1e-6);
    EXPECT_LT(*game.levels.next_turn_at, at + 3.9 + 1e-6);
  }
  // A row without random turns forgets the moment.
  game.levels.level = 1;
  // On a level without random turns, the step clears next_turn_at.
  step_ball(game, *game.levels.next_turn_at);
  EXPECT_FALSE(game.levels.next_turn_at);
}

struct PushCase {
  platform::Vec2 pos, vel;  // the candidate position is pos (a step of 0)
  platform::Vec2 pos_after, vel_after;
};

class ObstaclePush : public Physics, public ::testing::WithParamInterface<PushCase> {};

// Obstacle at the centre: x in [144, 256], y in [190, 210]; with the ball, |dx| <= 88, |dy| <= 42.
TEST_P(ObstaclePush, OutAlongTheAxisOfLeastOverlap) {
  const PushCase c = GetParam();
  // Level index 7 adds the obstacle. Each case steps by zero, so only the push out of the obstacle
  // acts.
  game.levels.level = 7;
  moving(c.pos, c.vel);
  // Leaving the obstacle reports the paddle sound and clears the wall streak.
  EXPECT_EQ(step_after(0.0), SoundKind::PaddleHit);
  EXPECT_EQ(game.ball_pos, c.pos_after);
  EXPECT_EQ(game.ball_vel, c.vel_after);
  EXPECT_FALSE(game.last_wall);
  EXPECT_EQ(game.same_wall_hits, 0u);
}

INSTANTIATE_TEST_SUITE_P(Defaults, ObstaclePush,
                         ::testing::Values(
                             // px = 8 < py = 42: sideways, vx negated whatever its sign.
                             PushCase{{120.0f, 200.0f}, {50.0f, 30.0f}, {112.0f, 200.0f}, {-50.0f, 30.0f}},
                             PushCase{{280.0f, 200.0f}, {50.0f, 30.0f}, {288.0f, 200.0f}, {-50.0f, 30.0f}},
                             // py = 2 < px = 88: up or down, vy negated.
                             PushCase{{200.0f, 160.0f}, {50.0f, 30.0f}, {200.0f, 158.0f}, {50.0f, -30.0f}},
                             PushCase{{200.0f, 240.0f}, {50.0f, -30.0f}, {200.0f, 242.0f}, {50.0f, 30.0f}},
                             // Equal overlaps go vertically.
                             PushCase{{130.0f, 166.0f}, {50.0f, 30.0f}, {130.0f, 158.0f}, {50.0f, -30.0f}}),
                         [](const auto& info) {
                           using testing::number_name;
                           const PushCase& c = info.param;
                           return "at_" + number_name(c.pos.x) + "_" + number_name(c.pos.y) + "_moving_" +
                                  number_name(c.vel.x) + "_" + number_name(c.vel.y);
                         });

// Train mode keeps the obstacle, and hitting it clears a Side streak of 3.
TEST_F(Physics, TheObstacleBouncesInTrainToo) {
  game.train = true;
  game.levels.level = 7;
  game.last_wall = WallAxis::Side;
  game.same_wall_hits = 3;
  moving({200.0f, 160.0f}, {0.0f, 50.0f});
  EXPECT_EQ(step_after(0.0), SoundKind::PaddleHit);
  EXPECT_FALSE(game.last_wall);
  EXPECT_EQ(game.same_wall_hits, 0u);
  game.levels.level = 6;  // no obstacle below the eighth level
  moving({200.0f, 160.0f}, {0.0f, 50.0f});
  // At level index 6 the same spot is open, and the step makes no sound.
  EXPECT_FALSE(step_after(0.0));
}

TEST_F(Physics, InTrainTheBottomIsAWall) {
  game.train = true;
  moving({50.0f, 360.0f}, {0.0f, 100.0f});
  // 360 + 100 x 0.2 = 380 passes 368. In train the ball is held at 368 and sent back up instead of
  // being missed.
  EXPECT_EQ(step_after(0.2), SoundKind::WallBounce);
  EXPECT_FLOAT_EQ(game.ball_pos.y, 368.0f);
  EXPECT_LT(game.ball_vel.y, 0.0f);
  EXPECT_EQ(game.last_wall, WallAxis::TopBottom);
  EXPECT_TRUE(game.in_play);
}

TEST_F(Physics, ALongStallStopsTheBallAtTheEdgesItCrossed) {
  game.train = true;
  moving({200.0f, 200.0f}, {-150.0f, 90.0f});
  EXPECT_EQ(step_after(8.0), SoundKind::WallBounce);
  // (200, 200) + (-1200, 720) would end at (-1000, 920). The ball is held to the left edge 32 and
  // the bottom edge 368, with both components reversed.
  EXPECT_EQ(game.ball_pos, (platform::Vec2{32.0f, 368.0f}));
  EXPECT_GT(game.ball_vel.x, 0.0f);
  EXPECT_LT(game.ball_vel.y, 0.0f);

  game.train = false;
  moving({200.0f, 200.0f}, {10.0f, 90.0f});
  // (200, 200) + (80, 720) ends at x 280, inside the reach of 112 to 288.
  EXPECT_EQ(step_after(8.0), SoundKind::PaddleHit) << "the paddle is under it";
  moving({30.0f + 32.0f, 200.0f}, {-100.0f, 90.0f});
  // From x 62, a move of -800 ends far left of the reach, which starts at 112.
  EXPECT_EQ(step_after(8.0), SoundKind::Miss);
}

TEST_F(Physics, ThePaddleMovesForTheTimeSinceTheLastPlayFrameAndStopsAtTheEdges) {
  // The first call only records the time.
  move_paddle(game, 1.0f, 5.0);
  EXPECT_FLOAT_EQ(game.paddle_x, 200.0f) << "the first Play frame does not move it";
  move_paddle(game, 1.0f, 5.004);
  // 0.004 s at full input moves 0.672 px, which is a paddle speed of 168 px/s.
  EXPECT_NEAR(game.paddle_x, 200.672f, 1e-3f);
  move_paddle(game, -0.5f, 5.008);
  // Half input backwards over 0.004 s moves the paddle -0.336 px.
  EXPECT_NEAR(game.paddle_x, 200.336f, 1e-3f);
  move_paddle(game, 0.0f, 6.0);
  EXPECT_NEAR(game.paddle_x, 200.336f, 1e-3f);
  move_paddle(game, 1.0f, 16.0);
  // Ten seconds would carry the paddle far past the edge. It stops at 344 = 400 - 56, where its
  // half width touches the right side.
  EXPECT_FLOAT_EQ(game.paddle_x, 344.0f);
  move_paddle(game, -1.0f, 26.0);
  EXPECT_FLOAT_EQ(game.paddle_x, 56.0f);
  move_paddle(game, 1.0f, 20.0);  // time going back moves nothing
  EXPECT_FLOAT_EQ(game.paddle_x, 56.0f);
  // The clock is still updated, so the next frame measures its time from 20.
  EXPECT_EQ(game.last_paddle_at, 20.0);
}

}  // namespace
}  // namespace quorvane::engine
