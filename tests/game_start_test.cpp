/*
 * Tests how a game is set up. It checks the compiled-in Settings and App defaults; the dot sets,
 * sizes and starting positions from make_playing_state; the bounds of Rng::uniform; and
 * start_game. start_game opens a full-screen game and, at most once and only with consent, runs
 * the usage-statistics body on a detached thread. StartGameTest wires start_game's Context to a
 * FakeTextureStore.
 */
#include "engine/game_start.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "engine/app.hpp"
#include "engine/random.hpp"
#include "engine/settings.hpp"
#include "support/fake_texture_store.hpp"

namespace quorvane::engine {
namespace {

TEST(SettingsTest, DefaultsAreTheCompiledInValues) {
  const Settings s;
  const float floats[] = {s.horizontal_min,   s.horizontal_max, s.horizontal_speed, s.vertical_min,
                          s.vertical_max,     s.vertical_speed, s.rotation_min,     s.rotation_max,
                          s.rotation_speed,   s.screen_ppi,     s.square_size,      s.dot_density,
                          s.ball_dot_density, s.ball_relief,    s.ball_size,        s.ball_speed,
                          s.paddle_width,     s.paddle_speed,   s.paddle_relief};
  const float expected[] = {-10, 20, 2, -1, 1, 0.5f, -0.5f, 0.5f,  0.5f, 96,
                            400, 4,  4, 1,  1, 0.5f, 1,     0.42f, 1};
  // Fields are compared by position, so the two arrays must keep the same order. A failure names
  // the field index.
  for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(floats[i], expected[i]) << "field " << i;
  // Pins paddle_speed to one exact 32-bit pattern.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(s.paddle_speed), 0x3ed70a3du);
  EXPECT_FALSE(s.opposite_rotation);
  EXPECT_TRUE(s.cyan_on_right_eye);
  EXPECT_TRUE(s.sound_on);

  const App app;
  EXPECT_EQ(app.screen, Screen::Menu);
  EXPECT_TRUE(app.usage_stats_consent);
  EXPECT_FALSE(app.usage_stats_sent || app.window_centred || app.square_size_initialised);
}

struct GameCase {
  const char* name;
  float square, density, ball_size, paddle_width;
  std::size_t square_dots, ball_dots, paddle_dots;
  float radius, hw, hh;
  friend void PrintTo(const GameCase& c, std::ostream* os) { *os << c.name; }
};

class PlayingStateTest : public ::testing::TestWithParam<GameCase> {};

TEST_P(PlayingStateTest, DotCountsSizesAndBounds) {
  const GameCase& c = GetParam();
  // Seeding the thread RNG makes the dot positions, and the paddle-obstacle comparison at the end,
  // repeat from run to run.
  thread_rng().seed(7);
  Settings settings;
  settings.square_size = c.square;
  settings.dot_density = c.density;
  settings.ball_dot_density = c.density;
  settings.ball_size = c.ball_size;
  settings.paddle_width = c.paddle_width;
  const PlayingState state = make_playing_state(settings, false);

  EXPECT_EQ(state.square_dots.size(), c.square_dots);
  EXPECT_EQ(state.ball_dots.size(), c.ball_dots);
  EXPECT_EQ(state.paddle_dots.size(), c.paddle_dots);
  EXPECT_EQ(state.obstacle_dots.size(), c.paddle_dots);
  EXPECT_FLOAT_EQ(state.ball_radius_px, c.radius);
  EXPECT_FLOAT_EQ(state.paddle_half_width, c.hw);
  EXPECT_FLOAT_EQ(state.paddle_half_height, c.hh);

  const float half = c.square / 2.0f;
  for (const Dot& d : state.square_dots) {
    // Square dots must lie in the half-open square [-half, half) on both axes. Ball dots must lie
    // in the closed disc of ball_radius_px, and paddle and obstacle dots in the half-open paddle
    // rectangle.
    ASSERT_TRUE(d.x >= -half && d.x < half && d.y >= -half && d.y < half);
  }
  for (const Dot& d : state.ball_dots) ASSERT_LE(d.x * d.x + d.y * d.y, c.radius * c.radius);
  for (const DotList* set : {&state.paddle_dots, &state.obstacle_dots}) {
    for (const Dot& d : *set) {
      ASSERT_TRUE(d.x >= -c.hw && d.x < c.hw && d.y >= -c.hh && d.y < c.hh);
    }
  }
  // The obstacle has the paddle's size but dots of its own.
  ASSERT_FALSE(state.paddle_dots.empty());
  EXPECT_NE(state.paddle_dots.front().x, state.obstacle_dots.front().x);
}

INSTANTIATE_TEST_SUITE_P(WorkedSettings, PlayingStateTest,
                         ::testing::Values(GameCase{"defaults", 400, 4, 1, 1, 10000, 201, 140, 32, 56, 10},
                                           GameCase{"smallest", 400, 3, 0.5f, 0.5f, 7500, 37, 52, 16, 28, 10},
                                           GameCase{"largest", 1080, 5, 2, 2, 91125, 7328, 2551, 0.16f * 1080,
                                                    0.28f * 1080, 27}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlayingStateTest, DefaultPositionsAndSpeeds) {
  const PlayingState state = make_playing_state(Settings{}, true);
  EXPECT_TRUE(state.train);
  EXPECT_FLOAT_EQ(state.paddle_y, 372.0f);
  EXPECT_EQ(state.ball_pos, (platform::Vec2{200.0f, 64.0f}));
  EXPECT_EQ(state.ball_start, (platform::Vec2{200.0f, 64.0f}));
  // The pixel speeds fit setting × square size: 0.5 × 400 = 200 for the ball and 0.42 × 400 = 168
  // for the paddle.
  EXPECT_FLOAT_EQ(state.ball_speed_px, 200.0f);
  EXPECT_FLOAT_EQ(state.base_ball_speed_px, 200.0f);
  EXPECT_FLOAT_EQ(state.paddle_speed_px, 168.0f);
  EXPECT_EQ(state.paddle_x, 200.0f);
  EXPECT_EQ(state.obstacle_x, 200.0f);
  EXPECT_EQ(state.levels.level, 0u);
  EXPECT_FALSE(state.in_play);
  EXPECT_EQ(state.buffer_size, (BufferSize{0, 0}));
  // Before any buffer size is known, the image is a single white RGBA pixel.
  EXPECT_EQ(state.image.pixels, (std::vector<std::uint8_t>{255, 255, 255, 255}));
  // Train draws the paddle and obstacle sets too.
  EXPECT_EQ(state.paddle_dots.size(), 140u);
  EXPECT_EQ(state.obstacle_dots.size(), 140u);
}

TEST(RandomTest, UniformStaysInsideTheHalfOpenRange) {
  Rng rng;
  rng.seed(1);
  for (int i = 0; i < 100000; ++i) {
    // Over 100,000 draws from seed 1, every value lies in [-1, 1).
    const float v = rng.uniform(-1.0f, 1.0f);
    ASSERT_GE(v, -1.0f);
    ASSERT_LT(v, 1.0f);
  }
  // Where lo + (hi - lo) * u rounds up to hi, the draw stays below it.
  for (int i = 0; i < 100000; ++i) ASSERT_LT(rng.uniform(1e8f, 1e8f + 8.0f), 1e8f + 8.0f);
}

class StartGameTest : public ::testing::Test {
 protected:
  App app;
  platform::Context ctx;
  testing::FakeTextureStore textures;
  // The body does nothing, so the statistics thread has no effect in these tests.
  StatisticsBody body = [] {};
  // start_game reaches textures through the context, so the fake store is attached before each
  // test.
  void SetUp() override { ctx.textures = &textures; }
};

TEST_F(StartGameTest, OpensAGameFullScreen) {
  start_game(app, ctx, true, body);
  ASSERT_TRUE(app.playing.has_value());
  EXPECT_TRUE(app.playing->train);
  EXPECT_EQ(app.screen, Screen::Playing);
  ASSERT_EQ(ctx.commands.size(), 1u);
  // Starting a game issues exactly one command: entering full screen.
  EXPECT_EQ(ctx.commands[0], platform::Command(platform::SetFullscreen{true}));
}

TEST_F(StartGameTest, StatisticsGoOutAtTheFirstConsentingStartOnly) {
  struct Step {
    bool consent;
    bool sent_after;
  };
  // Unticked at the first game, ticked before the third: one record, at the third start.
  const Step steps[] = {{false, false}, {false, false}, {true, true}, {true, true}, {false, true}};
  // The thread is detached and may run after this test has ended: it owns a share of the count.
  const auto started = std::make_shared<std::atomic<int>>(0);
  for (const Step& step : steps) {
    app.usage_stats_consent = step.consent;
    const bool was_sent = app.usage_stats_sent;
    // Each start receives a body that counts its runs, and the body runs on a detached thread.
    start_game(app, ctx, false, [started] { ++*started; });
    EXPECT_EQ(app.usage_stats_sent, step.sent_after);
    // Only on the start that first sends does the test wait, up to 60 s, for the thread to count.
    // This makes the final check independent of thread timing.
    if (!was_sent && step.sent_after) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (*started == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
  }
  // Five starts give one run. Once sent, usage_stats_sent stays true even after consent is
  // withdrawn.
  EXPECT_EQ(*started, 1);
}

}  // namespace
}  // namespace quorvane::engine
