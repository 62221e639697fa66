// A run of frames with everything moving, held against a picture redrawn the plain way: clear the
// whole rectangle of this frame and the previous one, mark every dot, compose every cell of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/cycles.hpp"
#include "engine/game_start.hpp"
#include "engine/playing_state.hpp"
#include "engine/random.hpp"
#include "engine/settings.hpp"
#include "engine/stereogram.hpp"
#include "support/fake_texture_store.hpp"
#include "support/plain_masks.hpp"

namespace quorvane::engine {
namespace {

using testing::Mask;
using testing::plain_clear_disc;
using testing::plain_clear_rect;
using testing::plain_marks;

// Reference state carried from frame to frame like the engine's own buffers, so cells outside each
// frame's region keep what earlier frames left; w and h remember the size the buffers were made
// for.
struct PlainPicture {
  std::uint64_t w = 0, h = 0;
  Mask red, cyan;
  std::vector<std::uint8_t> pixels;
};

// Converts a demand q into screen points at ppi points per inch: q x 0.6 over 2.54 centimetres per
// inch, times ppi. At 96 PPI, q = 20 gives 453.6 points, of which each eye later takes half.
float points(float q, float ppi) {
  return ((q * 0.6f) / 2.54f) * ppi;
}

// One frame the plain way; `region` is this frame's rectangle united with the previous one.
void plain_frame(PlainPicture& p, const PlayingState& s, const Settings& settings, std::uint64_t w,
                 std::uint64_t h, float hv, float vv, float rv, const DirtyRect& region) {
  // A new size starts over the way the engine does: both masks empty and every pixel white and
  // opaque.
  if (p.w != w || p.h != h) {
    p.w = w;
    p.h = h;
    p.red.assign(w * h, 0);
    p.cyan.assign(w * h, 0);
    p.pixels.assign(w * h * 4, 255);
  }
  // Only the region is wiped, so marks outside it survive; the caller must pass the union with the
  // previous rectangle, or the previous half-images would stay in the masks and pixels.
  for (std::uint64_t y = region.y0; y < region.y1; ++y) {
    for (std::uint64_t x = region.x0; x < region.x1; ++x) p.red[y * w + x] = p.cyan[y * w + x] = 0;
  }
  const float ppi = settings.screen_ppi;
  // c splits each offset evenly between the eyes and its sign picks the direction: with cyan on
  // the right, red moves left and up by half and cyan right and down by half.
  const float c = settings.cyan_on_right_eye ? 0.5f : -0.5f;
  const float hx = points(hv, ppi) * c;
  const float vy = points(vv, ppi) * c;
  const float rx = static_cast<float>(w) * 0.5f - hx, ry = static_cast<float>(h) * 0.5f - vy;
  const float cx = static_cast<float>(w) * 0.5f + hx, cy = static_cast<float>(h) * 0.5f + vy;
  float ra = rv, ca = rv;
  // Opposite rotation gives each eye half the angle with opposite signs, red taking the negative
  // half when cyan is on the right; rv = 3 gives red -1.5 and cyan +1.5 degrees, while without it
  // both get the full 3.
  if (settings.opposite_rotation) {
    ra = rv * 0.5f;
    ca = -(rv * 0.5f);
    if (settings.cyan_on_right_eye) std::swap(ra, ca);
  }
  // Degrees to radians.
  ra *= 0.017453292f;
  ca *= 0.017453292f;
  const float rc = std::cos(ra), rs = std::sin(ra), cc = std::cos(ca), cs = std::sin(ca);
  plain_marks(p.red, w, h, rx, ry, rc, rs, s.square_dots);
  plain_marks(p.cyan, w, h, cx, cy, cc, cs, s.square_dots);

  const float relief = points(settings.ball_relief, ppi);
  const float half = s.side_px * 0.5f;
  // The ball's offset from the square's centre turns with each eye's angle, then relief pushes the
  // two eyes apart sideways; one unit of relief at 96 PPI is 22.68 points, so each centre shifts
  // by 11.34.
  const float dx = s.ball_pos.x - half, dy = s.ball_pos.y - half;
  const float brx = rx + (rc * dx - rs * dy) - c * relief, bry = ry + (rs * dx + rc * dy);
  const float bcx = cx + (cc * dx - cs * dy) + c * relief, bcy = cy + (cs * dx + cc * dy);
  // The disc is cleared before the ball's dots are marked, so the square's dots under the ball go
  // but the ball's own stay.
  plain_clear_disc(p.red, w, h, brx, bry, s.ball_radius_px);
  plain_clear_disc(p.cyan, w, h, bcx, bcy, s.ball_radius_px);
  plain_marks(p.red, w, h, brx, bry, rc, rs, s.ball_dots);
  plain_marks(p.cyan, w, h, bcx, bcy, cc, cs, s.ball_dots);

  const float a = s.paddle_half_width, b = s.paddle_half_height;
  // Outside Train the paddle is drawn level: neither its offset nor its dots are turned, and it is
  // cleared with its unturned box.
  if (!s.train) {
    const float q = points(settings.paddle_relief, ppi) * c;
    const float px = s.paddle_x - half, py = s.paddle_y - half;
    plain_clear_rect(p.red, w, h, (rx + px) - q, ry + py, a, b);
    plain_clear_rect(p.cyan, w, h, (cx + px) + q, cy + py, a, b);
    plain_marks(p.red, w, h, (rx + px) - q, ry + py, 1.0f, 0.0f, s.paddle_dots);
    plain_marks(p.cyan, w, h, (cx + px) + q, cy + py, 1.0f, 0.0f, s.paddle_dots);
  }
  // Above level 6 the obstacle sits on the square's centre row at obstacle_x, turned with the
  // square and at half the paddle's relief; the zero terms are its vertical offset, and it is
  // cleared with the paddle's box.
  if (s.levels.level > 6) {
    const float q = points(settings.paddle_relief * 0.5f, ppi) * c;
    const float ox = s.obstacle_x - half;
    const float orx = (rx + (rc * ox - rs * 0.0f)) - q, ory = ry + (rs * ox + rc * 0.0f);
    const float ocx = (cx + (cc * ox - cs * 0.0f)) + q, ocy = cy + (cs * ox + cc * 0.0f);
    plain_clear_rect(p.red, w, h, orx, ory, a, b);
    plain_clear_rect(p.cyan, w, h, ocx, ocy, a, b);
    plain_marks(p.red, w, h, orx, ory, rc, rs, s.obstacle_dots);
    plain_marks(p.cyan, w, h, ocx, ocy, cc, cs, s.obstacle_dots);
  }

  // A red mark zeroes green and blue, a cyan mark zeroes red, both give black and neither white;
  // alpha stays 255.
  for (std::uint64_t y = region.y0; y < region.y1; ++y) {
    for (std::uint64_t x = region.x0; x < region.x1; ++x) {
      const bool red = p.red[y * w + x] != 0, cyan = p.cyan[y * w + x] != 0;
      std::uint8_t* out = &p.pixels[(y * w + x) * 4];
      out[0] = cyan ? 0 : 255;
      out[1] = out[2] = red ? 0 : 255;
      out[3] = 255;
    }
  }
}

// Bounding box of two rectangles, where one with zero width or height counts as nothing; {0,0,0,0}
// with {5,5,9,9} gives {5,5,9,9}, not {0,0,9,9}.
DirtyRect united(const DirtyRect& a, const DirtyRect& b) {
  if (a.x1 == a.x0 || a.y1 == a.y0) return b;
  if (b.x1 == b.x0 || b.y1 == b.y0) return a;
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

struct SequenceCase {
  bool opposite_rotation;
  bool cyan_on_right_eye;
  bool train;
};

class FrameSequence : public ::testing::TestWithParam<SequenceCase> {};

// The cycles run, the ball crosses the square and leaves it at a corner, the paddle slides, the
// obstacle swings, the demand jumps back to neutral, and the content area changes size twice.
TEST_P(FrameSequence, EveryFrameMatchesThePlainRedraw) {
  const SequenceCase param = GetParam();
  Settings settings;
  settings.square_size = 420.0f;
  settings.dot_density = 3.0f;
  settings.ball_size = 1.5f;
  settings.opposite_rotation = param.opposite_rotation;
  settings.cyan_on_right_eye = param.cyan_on_right_eye;
  // Seeded so that the state built next is the same on every run.
  thread_rng().seed(5);
  testing::FakeTextureStore store;  // outlives the game, whose texture it frees
  PlayingState game = make_playing_state(settings, param.train);
  // Level 9 keeps the obstacle in the picture until frame 22 lowers it to 3.
  game.levels.level = 9;
  PlainPicture plain;

  struct Size {
    std::uint64_t w, h;
  };
  for (int i = 0; i < 26; ++i) {
    // Frames 0 to 11 and 20 to 25 are 700 x 520 and frames 12 to 19 are 640 x 500, so the size
    // changes at frame 12 and again at frame 20.
    const Size size = i < 12 ? Size{700, 520} : i < 20 ? Size{640, 500} : Size{700, 520};
    const double t = 8.0 + 1.7 * i;
    CycleValues v = cycle_values(settings, t);
    if (i == 7 || i == 16) v = CycleValues{};  // back to neutral in one step
    // Frame 9 flips and doubles the horizontal demand and triples and quadruples the others, a
    // large jump from frame 8.
    if (i == 9) v = CycleValues{-v.h * 2.0f, v.v * 3.0f, v.r * 4.0f};
    const float f = static_cast<float>(i) / 25.0f;
    // As f runs from 0 to 1 the ball's x goes from -60 to 500 while its y bounces between 30 and
    // 460, so it passes outside the square.
    game.ball_pos = {-60.0f + f * 560.0f, 30.0f + std::fabs(std::sin(f * 7.0f)) * 430.0f};
    // The paddle slides from its leftmost to its rightmost position, and the obstacle swings up to
    // 30 percent of the side either way of the centre.
    game.paddle_x = game.paddle_half_width + f * (game.side_px - 2.0f * game.paddle_half_width);
    game.obstacle_x = game.side_px * 0.5f + std::sin(f * 9.0f) * game.side_px * 0.3f;
    if (i == 22) game.levels.level = 3;  // the obstacle goes away

    // Both are read before rendering because render_stereogram updates buffer_size and
    // previous_dirty.
    const bool same_size = game.buffer_size == BufferSize{size.w, size.h};
    const DirtyRect before = game.previous_dirty;
    render_stereogram(game, settings, size.w, size.h, v.h, v.v, v.r, store);
    // At the same size the reference redraws the new and previous rectangles together; after a
    // resize both sides start from fresh buffers, so the new rectangle alone is enough.
    const DirtyRect region = same_size ? united(game.previous_dirty, before) : game.previous_dirty;
    plain_frame(plain, game, settings, size.w, size.h, v.h, v.v, v.r, region);

    // Each ASSERT stops at the first frame that differs, which the message names; the texture
    // check also covers what was uploaded.
    ASSERT_TRUE(game.image.pixels == plain.pixels) << "frame " << i;
    ASSERT_TRUE(store.pixels(*game.stereogram_texture) == plain.pixels) << "frame " << i;
    ASSERT_TRUE(game.red_mask == plain.red) << "frame " << i;
    ASSERT_TRUE(game.cyan_mask == plain.cyan) << "frame " << i;
  }
}

// Train is tried only with the same turn and cyan on the left; the lambda names each case, for
// example opposite_turns_cyan_right_play.
INSTANTIATE_TEST_SUITE_P(Eyes, FrameSequence,
                         ::testing::Values(SequenceCase{false, true, false}, SequenceCase{true, true, false},
                                           SequenceCase{true, false, false},
                                           SequenceCase{false, false, true}),
                         [](const auto& info) {
                           const SequenceCase& c = info.param;
                           return std::string(c.opposite_rotation ? "opposite_turns" : "same_turn") +
                                  (c.cyan_on_right_eye ? "_cyan_right" : "_cyan_left") +
                                  (c.train ? "_train" : "_play");
                         });

}  // namespace
}  // namespace quorvane::engine
