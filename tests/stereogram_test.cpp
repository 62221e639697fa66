/*
 * Checks the stereogram renderer piece by piece and then as whole frames. The cell-level tests
 * hold rasterise_dots, clear_disc, clear_rect, composite_region and ensure_buffers against
 * hand-worked cells or the plain helpers from support/plain_masks, including positions past every
 * edge and not-a-number input. The frame tests build a state either from bare_state with
 * hand-placed dots or from make_playing_state after seeding thread_rng. They then call
 * render_stereogram and read back the two masks, the image and the operations a FakeTextureStore
 * recorded. They check placements against offsets worked out in their comments, or check a frame
 * against one rendered from a clean start.
 */
#include "engine/stereogram.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/game_start.hpp"
#include "engine/playing_state.hpp"
#include "engine/random.hpp"
#include "engine/settings.hpp"
#include "support/fake_texture_store.hpp"
#include "support/plain_masks.hpp"

namespace quorvane::engine {
namespace {

using testing::FakeTextureStore;
using testing::Mask;
using testing::plain_clear_disc;
using testing::plain_marks;
using testing::TextureOp;

// Fed as coordinates, demands and radii to check that such input only has to return without
// touching cells outside the buffers.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// ---- Helpers.

Mask random_mask(std::size_t cells, std::uint64_t seed) {
  // A generator of its own, seeded per call, so each test gets the same pattern every run without
  // disturbing thread_rng; about 40 percent of cells end up marked.
  Rng rng;
  rng.seed(seed);
  Mask mask(cells);
  for (auto& cell : mask) cell = rng.uniform(0.0f, 1.0f) < 0.4f ? 1 : 0;
  return mask;
}

// Lists the marked cells in row-major order, so for a 2 x 2 block the last entry is its
// bottom-right cell, the cell the dot itself falls in.
std::vector<std::pair<std::uint64_t, std::uint64_t>> marked(const Mask& mask, std::uint64_t w) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> cells;
  for (std::size_t i = 0; i < mask.size(); ++i) {
    if (mask[i]) cells.emplace_back(i % w, i / w);
  }
  return cells;
}

// ---- Cell work.

TEST(RasteriseDots, MarksTheTwoByTwoBlockEndingAtTheDotsCell) {
  using Cells = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
  // Worked cases: (10.5, 20.7) falls in cell (10, 20) and marks columns 9–10 of rows 19–20; at x =
  // 0.3 the block's left column would be -1, so only column 0 is kept; at x = 32.0 only column 31
  // of a 32-wide mask remains.
  struct Case {
    Dot dot;
    Cells cells;
  };
  const std::uint64_t w = 32, h = 24;
  const Case cases[] = {
      {{10.5f, 20.7f}, {{9, 19}, {10, 19}, {9, 20}, {10, 20}}},
      {{0.3f, 5.0f}, {{0, 4}, {0, 5}}},
      {{-0.2f, 5.0f}, {}},
      {{32.0f, 5.0f}, {{31, 4}, {31, 5}}},
      {{5.0f, -0.5f}, {}},
      {{5.0f, 24.0f}, {{4, 23}, {5, 23}}},
      {{40.0f, 5.0f}, {}},
      {{kNaN, kNaN}, {{0, 0}}},
      {{1e30f, 1e30f}, {}},
  };
  for (const Case& c : cases) {
    Mask mask(w * h);
    // Centre (0, 0) with cosine 1 and sine 0 leaves each dot at its own coordinates, so the cases
    // can be read straight off the dot.
    rasterise_dots(mask, w, h, 0.0f, 0.0f, 1.0f, 0.0f, DotList{c.dot});
    EXPECT_EQ(marked(mask, w), c.cells) << "dot (" << c.dot.x << ", " << c.dot.y << ")";
  }
}

// Large lists go through whole blocks at a time; every dot must land as the plain rule says,
// however near or far past an edge it falls.
TEST(RasteriseDots, EveryDotLandsAsThePlainRuleSays) {
  // Sizes from 1 x 1 upwards and angles of both signs, so blocks of many dots meet short rows, a
  // single cell and turned positions.
  struct Case {
    std::uint64_t w, h;
    float cx, cy, degrees;
  };
  const Case cases[] = {{64, 48, 32.0f, 24.0f, 0.0f}, {64, 48, 32.0f, 24.0f, 2.7f},
                        {64, 48, 5.0f, 40.0f, -3.0f}, {7, 3, 3.5f, 1.5f, 1.0f},
                        {1, 1, 0.5f, 0.5f, 0.0f},     {300, 200, 150.0f, 90.0f, 45.0f}};
  for (const Case& c : cases) {
    // Reseeded per case so every size sees the same 5000 dots.
    thread_rng().seed(3);
    const DotList dots = make_rect_dots(5000, 80.0f, 60.0f);  // reaching well past every edge
    const float a = c.degrees * 0.017453292f;
    Mask mask(c.w * c.h), expected(c.w * c.h);
    rasterise_dots(mask, c.w, c.h, c.cx, c.cy, std::cos(a), std::sin(a), dots);
    plain_marks(expected, c.w, c.h, c.cx, c.cy, std::cos(a), std::sin(a), dots);
    EXPECT_EQ(mask, expected) << c.w << " x " << c.h << " at " << c.degrees << " degrees";

    Mask red(c.w * c.h), cyan(c.w * c.h), red_expected(c.w * c.h), cyan_expected(c.w * c.h);
    // Both eyes in one pass; cyan gets another centre and the opposite angle, so any mix-up
    // between the two placements would show in one of the masks.
    rasterise_dots_both(red, EyePlacement{nullptr, c.cx, c.cy, std::cos(a), std::sin(a)}, cyan,
                        EyePlacement{nullptr, c.cx + 3.3f, c.cy - 1.2f, std::cos(-a), std::sin(-a)}, c.w, c.h,
                        dots);
    plain_marks(red_expected, c.w, c.h, c.cx, c.cy, std::cos(a), std::sin(a), dots);
    plain_marks(cyan_expected, c.w, c.h, c.cx + 3.3f, c.cy - 1.2f, std::cos(-a), std::sin(-a), dots);
    EXPECT_EQ(red, red_expected);
    EXPECT_EQ(cyan, cyan_expected);
  }
}

// A cell is cleared when its centre (x + 0.5, y + 0.5) lies within radius 2 of (10, 10): columns
// and rows 8 to 11 are at most 1.5 away per axis, but the four corners are about 2.12 away,
// leaving 16 - 4 = 12 cells.
TEST(ClearDisc, ClearsTheCellsWhoseCentreIsWithinTheRadius) {
  Mask mask(20 * 20, 1);
  clear_disc(mask, 20, 20, 10.0f, 10.0f, 2.0f);
  std::vector<std::pair<std::uint64_t, std::uint64_t>> cleared;
  for (std::size_t i = 0; i < mask.size(); ++i) {
    if (!mask[i]) cleared.emplace_back(i % 20, i / 20);
  }
  ASSERT_EQ(cleared.size(), 12u);
  for (auto [x, y] : cleared) {
    EXPECT_TRUE(x >= 8 && x <= 11 && y >= 8 && y <= 11) << x << ", " << y;
    EXPECT_FALSE((x == 8 || x == 11) && (y == 8 || y == 11)) << "a corner " << x << ", " << y;
  }
}

TEST(ClearDisc, MatchesThePlainRuleAnywhere) {
  Rng rng;
  rng.seed(9);
  const std::uint64_t w = 120, h = 90;
  // Centres up to half the mask beyond each side and radii up to 70, with radius 0 every tenth
  // case, against the plain rule on a random mask.
  for (int i = 0; i < 400; ++i) {
    const float cx = rng.uniform(-60.0f, 180.0f);
    const float cy = rng.uniform(-40.0f, 130.0f);
    const float r = i % 10 == 0 ? 0.0f : rng.uniform(0.0f, 70.0f);
    Mask mask = random_mask(w * h, i);
    Mask expected = mask;
    clear_disc(mask, w, h, cx, cy, r);
    plain_clear_disc(expected, w, h, cx, cy, r);
    ASSERT_EQ(mask, expected) << "centre (" << cx << ", " << cy << ") radius " << r;
  }
  // No expectation here: clear_disc only has to return for each bad centre or radius.
  for (const float bad : {kNaN, std::numeric_limits<float>::infinity(), -1e30f}) {
    Mask mask(w * h, 1);
    clear_disc(mask, w, h, bad, 10.0f, 5.0f);
    clear_disc(mask, w, h, 10.0f, bad, 5.0f);
    clear_disc(mask, w, h, 10.0f, 10.0f, bad);
  }
}

TEST(ClearRect, ClearsTheClampedBox) {
  Mask mask(10 * 8, 1);
  clear_rect(mask, 10, 8, 2.0f, 3.0f, 1.5f, 1.0f);  // [0.5, 3.5) x [2, 4) widened to whole cells
  for (std::uint64_t y = 0; y < 8; ++y) {
    for (std::uint64_t x = 0; x < 10; ++x) {
      EXPECT_EQ(mask[y * 10 + x], (x <= 3 && y >= 2 && y <= 3) ? 0 : 1) << x << ", " << y;
    }
  }
  Mask edge(10 * 8, 1);
  // Centre (9.5, -1) with half-sizes 3 and 2 spans x from 6.5 to 12.5 and y from -3 to 1, so cells
  // 6 to 9 of row 0 are cleared and row 1 and column 5 are not.
  clear_rect(edge, 10, 8, 9.5f, -1.0f, 3.0f, 2.0f);
  EXPECT_EQ(edge[0 * 10 + 9], 0);
  EXPECT_EQ(edge[0 * 10 + 6], 0);
  EXPECT_EQ(edge[1 * 10 + 9], 1);
  EXPECT_EQ(edge[0 * 10 + 5], 1);
  // Not-a-number and huge boxes only have to return.
  clear_rect(edge, 10, 8, kNaN, kNaN, 3.0f, 2.0f);
  clear_rect(edge, 10, 8, 1e30f, 1e30f, 1e30f, 1e30f);
}

TEST(CompositeRegion, GivesEachCellTheColourOfItsTwoMasks) {
  struct Case {
    std::uint8_t red, cyan;
    std::uint8_t rgba[4];
  };
  // Red marks zero green and blue, cyan marks zero red, both give black and neither white; alpha
  // is always 255.
  const Case cases[] = {{1, 1, {0, 0, 0, 255}},
                        {1, 0, {255, 0, 0, 255}},
                        {0, 1, {0, 255, 255, 255}},
                        {0, 0, {255, 255, 255, 255}}};
  // Rows of several lengths, so that whole blocks, short rows and their ends are all covered.
  for (const std::uint64_t w : {1u, 7u, 31u, 32u, 33u, 100u}) {
    for (const Case& c : cases) {
      // Rows 0 and 2 start at 7 and lie outside the region, so any write past the region's rows
      // shows up.
      platform::RgbaImage image{std::vector<std::uint8_t>(w * 3 * 4, 7), w, 3};
      const Mask red(w * 3, c.red), cyan(w * 3, c.cyan);
      composite_region(red, cyan, image, DirtyRect{0, 1, w, 2});
      for (std::uint64_t x = 0; x < w; ++x) {
        for (int ch = 0; ch < 4; ++ch) {
          EXPECT_EQ(image.pixels[(w + x) * 4 + ch], c.rgba[ch]) << "width " << w << " cell " << x;
          EXPECT_EQ(image.pixels[x * 4 + ch], 7) << "row 0 is outside the region";
          EXPECT_EQ(image.pixels[(2 * w + x) * 4 + ch], 7) << "row 2 is outside the region";
        }
      }
    }
  }
  const std::uint64_t w = 100;
  platform::RgbaImage image{std::vector<std::uint8_t>(w * 2 * 4, 7), w, 2};
  const Mask red = random_mask(w * 2, 1), cyan = random_mask(w * 2, 2);
  // Columns 13 to 77 on random masks: cells outside the range must keep their 7 in every channel.
  composite_region(red, cyan, image, DirtyRect{13, 0, 78, 2});
  for (std::uint64_t i = 0; i < w * 2; ++i) {
    const bool inside = i % w >= 13 && i % w < 78;
    const std::uint8_t r = inside ? (cyan[i] ? 0 : 255) : 7;
    const std::uint8_t g = inside ? (red[i] ? 0 : 255) : 7;
    EXPECT_EQ(image.pixels[i * 4 + 0], r) << i;
    EXPECT_EQ(image.pixels[i * 4 + 1], g) << i;
    EXPECT_EQ(image.pixels[i * 4 + 2], g) << i;
    EXPECT_EQ(image.pixels[i * 4 + 3], inside ? 255 : 7) << i;
  }
}

TEST(EnsureBuffers, AllocatesForANewSizeAndOtherwiseClearsOnlyTheRegion) {
  PlayingState state;
  // True means fresh buffers: masks empty and every pixel white and opaque.
  EXPECT_TRUE(ensure_buffers(state, 6, 4, DirtyRect{}));
  EXPECT_EQ(state.red_mask, Mask(24, 0));
  EXPECT_EQ(state.cyan_mask, Mask(24, 0));
  EXPECT_EQ(state.image.pixels, std::vector<std::uint8_t>(96, 255));
  EXPECT_EQ(state.image.width, 6u);
  EXPECT_EQ(state.image.height, 4u);
  EXPECT_EQ(state.buffer_size, (BufferSize{6, 4}));

  state.red_mask.assign(24, 1);
  state.cyan_mask.assign(24, 1);
  // False when the size is unchanged; only cells inside the given rectangle are cleared and the
  // rest keep their 1.
  EXPECT_FALSE(ensure_buffers(state, 6, 4, DirtyRect{1, 1, 4, 3}));
  for (std::uint64_t i = 0; i < 24; ++i) {
    const bool inside = i % 6 >= 1 && i % 6 < 4 && i / 6 >= 1 && i / 6 < 3;
    EXPECT_EQ(state.red_mask[i], inside ? 0 : 1) << i;
    EXPECT_EQ(state.cyan_mask[i], inside ? 0 : 1) << i;
  }
  // 4 x 6 has the same number of cells as 6 x 4 yet still counts as a new size, so everything is
  // allocated again.
  EXPECT_TRUE(ensure_buffers(state, 4, 6, DirtyRect{}));
  EXPECT_EQ(state.red_mask, Mask(24, 0));
  // A size whose bytes cannot even be counted fails like an allocation, before anything is touched.
  EXPECT_THROW(ensure_buffers(state, std::numeric_limits<std::uint64_t>::max() / 2, 3, DirtyRect{}),
               std::bad_alloc);
  // buffer_size stays at the last good size after the failed call.
  EXPECT_EQ(state.buffer_size, (BufferSize{4, 6}));
}

// ---- Whole frames.

// A square with hand-placed dots and nothing else, unless a test adds it.
PlayingState bare_state(float side, float paddle_half_width) {
  // Train is set so that no paddle is drawn; the ball sits at the square's centre and the paddle
  // near its bottom.
  PlayingState state;
  state.side_px = side;
  state.paddle_half_width = paddle_half_width;
  state.paddle_half_height = side * 0.025f;
  state.ball_pos = {side * 0.5f, side * 0.5f};
  state.paddle_x = side * 0.5f;
  state.paddle_y = side * 0.9f;
  state.obstacle_x = side * 0.5f;
  state.train = true;
  return state;
}

// Content size and the horizontal, vertical and rotation demands, which default to zero.
struct Frame {
  std::uint64_t w, h;
  float hv = 0.0f, vv = 0.0f, rv = 0.0f;
};

void render(PlayingState& state, const Settings& settings, FakeTextureStore& store, const Frame& f) {
  render_stereogram(state, settings, f.w, f.h, f.hv, f.vv, f.rv, store);
}

struct RectCase {
  const char* name;
  Frame frame;
  float side, paddle_half_width;
  DirtyRect rect;
};

class DirtyRectangle : public ::testing::TestWithParam<RectCase> {};

TEST_P(DirtyRectangle, IsWhatAFrameClearsComposesAndUploads) {
  const RectCase c = GetParam();
  FakeTextureStore store;
  // Rendering twice makes the second frame an update, whose rectangle is the one checked; an empty
  // rectangle leaves only the first frame's create.
  PlayingState state = bare_state(c.side, c.paddle_half_width);
  render(state, Settings{}, store, c.frame);
  render(state, Settings{}, store, c.frame);
  // The not-a-number case gives an empty rectangle, and then nothing is uploaded on the second
  // frame.
  if (c.rect.x1 == c.rect.x0) {
    EXPECT_EQ(store.ops.size(), 1u) << "an empty rectangle uploads nothing";
    return;
  }
  ASSERT_EQ(store.ops.size(), 2u);
  const TextureOp& op = store.ops.back();
  EXPECT_EQ(op.kind, TextureOp::Kind::Update);
  EXPECT_EQ(op.x, c.rect.x0);
  EXPECT_EQ(op.y, c.rect.y0);
  EXPECT_EQ(op.width, c.rect.x1 - c.rect.x0);
  EXPECT_EQ(op.height, c.rect.y1 - c.rect.y0);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, DirtyRectangle,
    ::testing::Values(
        RectCase{"content_1000x860_square_400", {1000, 860}, 400.0f, 56.0f, {197, 127, 803, 733}},
        RectCase{
            "content_1000x860_square_400_h_plus_20", {1000, 860, 20.0f}, 400.0f, 56.0f, {0, 127, 1000, 733}},
        RectCase{
            "content_1920x1080_square_1080", {1920, 1080}, 1080.0f, 0.14f * 1080.0f, {221, 0, 1699, 1080}},
        RectCase{"content_1000x860_square_400_values_not_a_number",
                 {1000, 860, kNaN, kNaN},
                 400.0f,
                 56.0f,
                 {0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Where the single dot (0, 0) of the square falls in each mask: the half-square centres.
struct Centres {
  std::uint64_t red_x, red_y, cyan_x, cyan_y;
};
// Renders one dot at the square's origin and returns the last marked cell of each mask, which is
// the dot's own cell; on a wrong count it returns zeros after the failure is recorded.
Centres square_centres(const Settings& settings, Frame f) {
  FakeTextureStore store;
  PlayingState state = bare_state(400.0f, 56.0f);
  state.square_dots = {Dot{0.0f, 0.0f}};
  render(state, settings, store, f);
  const auto red = marked(state.red_mask, f.w);
  const auto cyan = marked(state.cyan_mask, f.w);
  // The ball (always drawn, with no dots here) clears nothing that matters; the block ends at the dot.
  EXPECT_EQ(red.size(), 4u);
  EXPECT_EQ(cyan.size(), 4u);
  if (red.size() != 4u || cyan.size() != 4u) return {};
  return {red.back().first, red.back().second, cyan.back().first, cyan.back().second};
}

TEST(EyeOffsets, SplitTheDemandBetweenTheEyes) {
  Settings settings;
  settings.ball_relief = 0.0f;
  // One dioptre is 0.6 / 2.54 x 96 = 22.68 points at 96 PPI; each eye moves by half of 20 of them.
  const Centres h = square_centres(settings, {1000, 860, 20.0f});
  EXPECT_EQ(h.red_x, 273u);   // 500 - 226.8
  EXPECT_EQ(h.cyan_x, 726u);  // 500 + 226.8
  EXPECT_EQ(h.red_y, 430u);
  EXPECT_EQ(h.cyan_y, 430u);
  // A vertical demand of 2 is 45.36 points, so the rows are 430 - 22.68 and 430 + 22.68, cells 407
  // and 452.
  const Centres v = square_centres(settings, {1000, 860, 0.0f, 2.0f});
  EXPECT_EQ(v.red_y, 407u);   // up by 22.7
  EXPECT_EQ(v.cyan_y, 452u);  // down by 22.7
  // With cyan on the left the sign flips, so red takes cyan's earlier position on both axes.
  settings.cyan_on_right_eye = false;
  const Centres swapped = square_centres(settings, {1000, 860, 20.0f, 2.0f});
  EXPECT_EQ(swapped.red_x, 726u);
  EXPECT_EQ(swapped.cyan_x, 273u);
  EXPECT_EQ(swapped.red_y, 452u);
  EXPECT_EQ(swapped.cyan_y, 407u);
}

// Row of the dot (100, 0) of the square: below the centre row means a clockwise turn.
struct TurnCase {
  bool opposite, cyan_right;
  int red_rows, cyan_rows;  // rows below the centre: 100 x sin of each eye's angle
};

class EyeAngles : public ::testing::TestWithParam<TurnCase> {};

TEST_P(EyeAngles, TurnEachHalfImage) {
  const TurnCase c = GetParam();
  Settings settings;
  settings.opposite_rotation = c.opposite;
  settings.cyan_on_right_eye = c.cyan_right;
  FakeTextureStore store;
  PlayingState state = bare_state(400.0f, 56.0f);
  state.square_dots = {Dot{100.0f, 0.0f}};
  // A rotation demand of 3 degrees with no offsets, so only the turn moves the dot.
  render(state, settings, store, {1000, 860, 0.0f, 0.0f, 3.0f});
  const auto red = marked(state.red_mask, 1000);
  const auto cyan = marked(state.cyan_mask, 1000);
  ASSERT_EQ(red.size(), 4u);
  ASSERT_EQ(cyan.size(), 4u);
  EXPECT_EQ(static_cast<int>(red.back().second) - 430, c.red_rows);
  EXPECT_EQ(static_cast<int>(cyan.back().second) - 430, c.cyan_rows);
}

INSTANTIATE_TEST_SUITE_P(Settings, EyeAngles,
                         ::testing::Values(TurnCase{false, true, 5, 5},    // both 3 degrees clockwise
                                           TurnCase{true, true, -3, 2},    // red -1.5, cyan +1.5
                                           TurnCase{true, false, 2, -3}),  // red +1.5, cyan -1.5
                         [](const auto& info) {
                           return std::string(info.param.opposite ? "opposite_turns" : "same_turn") +
                                  (info.param.cyan_right ? "_cyan_right" : "_cyan_left");
                         });

TEST(Objects, ThePaddleStaysLevelAndStandsAtItsDepth) {
  Settings settings;
  FakeTextureStore store;
  PlayingState state = bare_state(400.0f, 56.0f);
  state.train = false;
  state.paddle_dots = {Dot{50.0f, 0.0f}};
  // Although the frame turns by 3 degrees, the paddle's dot stays on row 430 + 160 = 590.
  render(state, settings, store, {1000, 860, 0.0f, 0.0f, 3.0f});
  // Paddle centre (200, 360) in the square: offset (0, 160) from its centre, not turned; the
  // relief of one dioptre moves red left and cyan right by 11.34.
  const auto red = marked(state.red_mask, 1000);
  const auto cyan = marked(state.cyan_mask, 1000);
  ASSERT_EQ(red.size(), 4u);
  ASSERT_EQ(cyan.size(), 4u);
  EXPECT_EQ(red.back(), (std::pair<std::uint64_t, std::uint64_t>{538, 590}));   // 500 + 50 - 11.34
  EXPECT_EQ(cyan.back(), (std::pair<std::uint64_t, std::uint64_t>{561, 590}));  // 500 + 50 + 11.34

  // In Train no paddle is drawn.
  state.train = true;
  FakeTextureStore train_store;
  // A separate state straight from bare_state, which already has Train set.
  PlayingState train = bare_state(400.0f, 56.0f);
  train.paddle_dots = {Dot{50.0f, 0.0f}};
  render(train, settings, train_store, {1000, 860});
  EXPECT_TRUE(marked(train.red_mask, 1000).empty());
}

TEST(Objects, TheObstacleIsDrawnFromTheEighthLevelInTrainToo) {
  Settings settings;
  // Level 6 is the last without the obstacle; 7 and 9 both draw it even though bare_state sets
  // Train.
  for (const std::uint64_t level : {6u, 7u, 9u}) {
    FakeTextureStore store;
    PlayingState state = bare_state(400.0f, 56.0f);
    state.levels.level = level;
    state.obstacle_dots = {Dot{0.0f, 0.0f}};
    render(state, settings, store, {1000, 860});
    const auto red = marked(state.red_mask, 1000);
    if (level <= 6) {
      EXPECT_TRUE(red.empty()) << level;
      continue;
    }
    ASSERT_EQ(red.size(), 4u) << level;
    // The dot sits at the obstacle's centre, offset 0 from the square's, and moves left by half of
    // 11.34, so 500 - 5.67 falls in cell 494.
    EXPECT_EQ(red.back(), (std::pair<std::uint64_t, std::uint64_t>{494, 430})) << "half the paddle's relief";
  }
}

TEST(Objects, TheBallErasesTheSquareUnderItInEachEyeAndStandsAtItsDepth) {
  Settings settings;
  FakeTextureStore store;
  PlayingState state = bare_state(400.0f, 56.0f);
  state.ball_radius_px = 20.0f;
  state.ball_pos = {300.0f, 200.0f};  // 100 right of the square's centre
  // Dense square dots so that nearly every cell under the ball would be marked unless the disc
  // cleared it.
  state.square_dots = make_rect_dots(20000, 200.0f, 200.0f);
  state.ball_dots = {Dot{0.0f, 0.0f}};
  render(state, settings, store, {1000, 860});
  // Ball centres: red 600 - 11.34, cyan 600 + 11.34, both at row 430. Inside each disc only the
  // ball's own block is left.
  for (const auto& [mask, cx] : {std::pair{&state.red_mask, 588.66f}, std::pair{&state.cyan_mask, 611.34f}}) {
    for (std::uint64_t y = 412; y < 448; ++y) {
      for (std::uint64_t x = static_cast<std::uint64_t>(cx) - 18; x < static_cast<std::uint64_t>(cx) + 18;
           ++x) {
        const float dx = x + 0.5f - cx, dy = y + 0.5f - 430.0f;
        if (dx * dx + dy * dy > 19.0f * 19.0f) continue;
        // The ball's single dot at its centre marks the block ending in the cell under that
        // centre: columns cx - 1 and cx of rows 429 and 430.
        const bool ball_block =
            (x + 1 == static_cast<std::uint64_t>(cx) || x == static_cast<std::uint64_t>(cx)) &&
            (y == 429 || y == 430);
        EXPECT_EQ((*mask)[y * 1000 + x], ball_block ? 1 : 0) << x << ", " << y;
      }
    }
  }
}

// The texture holds exactly what a frame from a clean start would show.
void expect_texture_is_a_fresh_frame(const PlayingState& state, const FakeTextureStore& store,
                                     const PlayingState& start, const Settings& settings, const Frame& f) {
  // The fresh frame uses its own store so that the two texture histories stay apart.
  FakeTextureStore fresh_store;
  PlayingState fresh = start;
  render(fresh, settings, fresh_store, f);
  ASSERT_EQ(state.stereogram_texture->width(), f.w);
  ASSERT_EQ(state.stereogram_texture->height(), f.h);
  EXPECT_TRUE(store.pixels(*state.stereogram_texture) == fresh.image.pixels);
  EXPECT_TRUE(state.image.pixels == fresh.image.pixels);
  EXPECT_TRUE(state.red_mask == fresh.red_mask);
  EXPECT_TRUE(state.cyan_mask == fresh.cyan_mask);
}

class Frames : public ::testing::Test {
 protected:
  Frames() {
    // Seeded before make_playing_state so that every test in this fixture starts from the same
    // dots.
    thread_rng().seed(21);
    game = make_playing_state(settings, false);
  }
  Settings settings;
  FakeTextureStore store;  // outlives the game, whose texture it releases
  PlayingState game;
};

TEST_F(Frames, TheFirstFrameCreatesTheTextureAndLaterOnesUpdateTheRectangle) {
  render(game, settings, store, {1000, 860});
  ASSERT_EQ(store.ops.size(), 1u);
  EXPECT_EQ(store.ops[0].kind, TextureOp::Kind::Create);
  EXPECT_EQ(store.ops[0].name, "stereogram");
  EXPECT_EQ(store.ops[0].width, 1000u);
  EXPECT_EQ(store.ops[0].height, 860u);
  // Nearest filtering, so mask cells reach the screen without blending.
  EXPECT_EQ(game.stereogram_texture->entry()->filter, platform::TextureFilter::Nearest);
  EXPECT_EQ(game.buffer_size, (BufferSize{1000, 860}));
  EXPECT_EQ(game.red_mask.size(), 1000u * 860u);
  EXPECT_EQ(game.image.width, 1000u);
  // White around the composed rectangle.
  EXPECT_EQ(game.image.pixels[0], 255);
  EXPECT_EQ(game.image.pixels[(859 * 1000 + 999) * 4 + 1], 255);

  for (int i = 1; i <= 3; ++i) {
    const Frame f{1000, 860, 0.5f * i, 0.1f * i, 0.2f * i};
    render(game, settings, store, f);
    EXPECT_EQ(store.ops.back().kind, TextureOp::Kind::Update);
    EXPECT_TRUE(store.pixels(*game.stereogram_texture) == game.image.pixels) << "frame " << i;
  }
  EXPECT_EQ(store.ops.size(), 4u);
  // Updates reuse the one texture rather than creating more.
  EXPECT_EQ(store.live_count(), 1u);
}

TEST_F(Frames, ANewContentSizeReallocatesAndReplacesTheWholeTexture) {
  render(game, settings, store, {1000, 860, 12.0f});
  render(game, settings, store, {1000, 860, 12.0f});
  const Frame full{1920, 1080, 12.0f};
  // The third frame changes the content size, so the whole texture is replaced with the new
  // dimensions.
  render(game, settings, store, full);
  EXPECT_EQ(store.ops.back().kind, TextureOp::Kind::Replace);
  EXPECT_EQ(store.ops.back().width, 1920u);
  EXPECT_EQ(store.ops.back().height, 1080u);
  PlayingState fresh = game;
  // Without the texture and with buffer_size cleared, the fresh render starts as a first frame at
  // the new size.
  fresh.stereogram_texture.reset();
  fresh.buffer_size = {};
  expect_texture_is_a_fresh_frame(game, store, fresh, settings, full);
}

// A jump of the half-images (Ctrl+Space from a large demand, a long stall of the cycles) must
// not leave the earlier picture on screen outside the new rectangle.
TEST_F(Frames, AJumpLeavesNothingOfTheEarlierPicture) {
  // Pairs of frames: from a large demand back to neutral, from one large demand to its opposite at
  // full HD, and the same demand twice.
  const Frame jumps[][2] = {{{1000, 860, 20.0f, 1.0f, 0.5f}, {1000, 860}},
                            {{1920, 1080, -10.0f, -1.0f, -0.5f}, {1920, 1080, 20.0f, 1.0f, 0.5f}},
                            {{1000, 860, 20.0f}, {1000, 860, 20.0f}}};
  for (const auto& jump : jumps) {
    FakeTextureStore jump_store;
    PlayingState state = game;
    render(state, settings, jump_store, jump[0]);
    render(state, settings, jump_store, jump[1]);
    // game itself was never rendered, so a copy of it is already a clean start.
    PlayingState fresh = game;
    expect_texture_is_a_fresh_frame(state, jump_store, fresh, settings, jump[1]);
    // And the frame after that, with the previous picture already inside its rectangle.
    render(state, settings, jump_store, jump[1]);
    expect_texture_is_a_fresh_frame(state, jump_store, game, settings, jump[1]);
  }
}

TEST_F(Frames, ABallAtRestAndObjectsAtEveryLevelStayInsideTheRectangle) {
  for (const std::uint64_t level : {0u, 7u, 9u}) {
    for (const bool train : {false, true}) {
      FakeTextureStore s;
      PlayingState state = game;
      state.train = train;
      state.levels.level = level;
      // At level 9 the obstacle is moved near the square's left edge; otherwise it stays at the
      // square's centre.
      state.obstacle_x = level == 9 ? 400.0f * 0.15f : 200.0f;
      render(state, settings, s, {1000, 860, 20.0f, 1.0f, 0.5f});
      render(state, settings, s, {1000, 860, -10.0f, -1.0f, -0.5f});
      // The copy also carries the rectangle of the two renders, so previous_dirty is reset too and
      // fresh starts clean.
      PlayingState fresh = state;
      fresh.stereogram_texture.reset();
      fresh.buffer_size = {};
      fresh.previous_dirty = {};
      expect_texture_is_a_fresh_frame(state, s, fresh, settings, {1000, 860, -10.0f, -1.0f, -0.5f});
    }
  }
}

// Any content area down to one point, with the largest square and every object.
TEST(BadInput, TinyContentAreasStayInsideTheBuffers) {
  Settings settings;
  // The largest square, densest dots, biggest ball and widest paddle, so every object reaches far
  // past content areas this small.
  settings.square_size = 1080.0f;
  settings.dot_density = 5.0f;
  settings.ball_dot_density = 5.0f;
  settings.ball_size = 2.0f;
  settings.paddle_width = 2.0f;
  thread_rng().seed(4);
  const PlayingState start = make_playing_state(settings, false);
  for (const auto [w, h] : {std::pair<std::uint64_t, std::uint64_t>{1, 1}, {7, 3}, {3, 7}}) {
    FakeTextureStore store;
    PlayingState state = start;
    state.levels.level = 9;
    const Frame frames[] = {
        {w, h}, {w, h, 20.0f, 1.0f, 3.0f}, {w, h, -10.0f, -1.0f, -3.0f}, {w, h, kNaN, kNaN, kNaN}};
    // Frames with offsets, turns and not-a-number demands; afterwards only the buffer and texture
    // sizes are checked.
    for (const Frame& f : frames) render(state, settings, store, f);
    EXPECT_EQ(state.stereogram_texture->width(), w);
    EXPECT_EQ(state.stereogram_texture->height(), h);
    EXPECT_EQ(state.red_mask.size(), w * h);
    EXPECT_EQ(state.image.pixels.size(), w * h * 4);
  }
}

// create hands back an empty handle and the other calls do nothing, so render_stereogram ends up
// with no texture after its upload.
class NoTextureStore final : public platform::TextureStore {
 public:
  platform::TextureHandle create(const std::string&, platform::ImageView, platform::TextureFilter) override {
    return {};
  }
  void replace(const platform::TextureHandle&, platform::ImageView) override {}
  void update(const platform::TextureHandle&, std::size_t, std::size_t, platform::ImageView) override {}
};

TEST(StereogramDeathTest, NoTextureAfterTheUploadStopsTheProgram) {
  PlayingState state = bare_state(400.0f, 56.0f);
  NoTextureStore store;
  // The death message must match this text.
  EXPECT_DEATH(render_stereogram(state, Settings{}, 100, 100, 0.0f, 0.0f, 0.0f, store),
               "texture must exist after ensure_buffers/set");
}

}  // namespace
}  // namespace quorvane::engine
