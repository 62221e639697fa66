#include "engine/stereogram.hpp"

#include <algorithm>
#include <cmath>

#include "engine/angles.hpp"
#include "engine/playing_state.hpp"
#include "engine/saturating.hpp"
#include "engine/settings.hpp"
#include "platform/log.hpp"

namespace quorvane::engine {

namespace {

// A quantity in prism dioptres as points on this screen.
float dioptres_to_points(float q, float ppi) {
  return ((q * 0.6f) / 2.54f) * ppi;
}

struct Eye {
  float x = 0.0f;  // centre of the half-square
  float y = 0.0f;
  float cos = 1.0f;
  float sin = 0.0f;
};

DirtyRect dirty_rectangle(const Eye& red, const Eye& cyan, float margin, std::uint64_t wpx,
                          std::uint64_t hpx) {
  const float xlo = std::floor(std::fmin(red.x, cyan.x) - margin);
  const float ylo = std::floor(std::fmin(red.y, cyan.y) - margin);
  const float xhi = std::ceil(std::fmax(red.x, cyan.x) + margin);
  const float yhi = std::ceil(std::fmax(red.y, cyan.y) + margin);
  // Each edge clamped to the content area; a NaN edge gives 0.
  DirtyRect rect;
  rect.x0 = saturating_count(xlo, wpx);
  rect.y0 = saturating_count(ylo, hpx);
  rect.x1 = std::max(rect.x0, saturating_count(xhi, wpx));
  rect.y1 = std::max(rect.y0, saturating_count(yhi, hpx));
  return rect;
}

// The row bucket of a dot, a total order even for values no game produces.
std::int64_t row_key(const Dot& dot) {
  const float row = std::floor(dot.y);
  if (!(row == row)) return 0;
  return static_cast<std::int64_t>(std::clamp(row, -1e18f, 1e18f));
}

const DotList& square_dots_in_row_order(PlayingState& state) {
  if (state.square_dots_by_row_of != state.square_dots.data() ||
      state.square_dots_by_row.size() != state.square_dots.size()) {
    state.square_dots_by_row = state.square_dots;
    std::sort(state.square_dots_by_row.begin(), state.square_dots_by_row.end(),
              [](const Dot& a, const Dot& b) { return row_key(a) < row_key(b); });
    state.square_dots_by_row_of = state.square_dots.data();
  }
  return state.square_dots_by_row;
}

bool is_empty(const DirtyRect& rect) {
  return rect.x1 == rect.x0 || rect.y1 == rect.y0;
}

// The smallest rectangle holding both; an empty one adds nothing.
DirtyRect bounding(const DirtyRect& a, const DirtyRect& b) {
  if (is_empty(a)) return b;
  if (is_empty(b)) return a;
  return DirtyRect{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

}  // namespace

void render_stereogram(PlayingState& state, const Settings& settings, std::uint64_t wpx, std::uint64_t hpx,
                       float h, float v, float r, platform::TextureStore& textures) {
  const float ppi = settings.screen_ppi;
  const float c = settings.cyan_on_right_eye ? 0.5f : -0.5f;

  // Each half-image moves by half of the separation, in opposite directions.
  const float hx = dioptres_to_points(h, ppi) * c;
  const float vy = dioptres_to_points(v, ppi) * c;
  const float wc = static_cast<float>(wpx) * 0.5f;
  const float hc = static_cast<float>(hpx) * 0.5f;
  Eye red{wc - hx, hc - vy};
  Eye cyan{wc + hx, hc + vy};

  float red_angle = r;
  float cyan_angle = r;
  if (settings.opposite_rotation) {
    red_angle = r * 0.5f;
    cyan_angle = -(r * 0.5f);
    if (settings.cyan_on_right_eye) std::swap(red_angle, cyan_angle);
  }
  red_angle *= kDegToRad;
  cyan_angle *= kDegToRad;
  red.cos = std::cos(red_angle);
  red.sin = std::sin(red_angle);
  cyan.cos = std::cos(cyan_angle);
  cyan.sin = std::sin(cyan_angle);

  const float ball_relief = dioptres_to_points(settings.ball_relief, ppi);
  const float margin = std::fabs(ball_relief) + 1.5f +
                       std::fabs(dioptres_to_points(settings.paddle_relief, ppi)) + state.paddle_half_width +
                       state.side_px * 0.5f;
  const DirtyRect dirty = dirty_rectangle(red, cyan, margin, wpx, hpx);

  // What the previous frame drew lies in its own rectangle: clearing and composing both erases it
  // even when the half-images jumped (a reset to neutral, a stall while the cycles run).
  const bool same_size = state.buffer_size == BufferSize{wpx, hpx};
  const DirtyRect region = same_size ? bounding(dirty, state.previous_dirty) : dirty;
  const bool reallocated = ensure_buffers(state, wpx, hpx, region);
  state.previous_dirty = dirty;

  std::span<std::uint8_t> red_mask(state.red_mask);
  std::span<std::uint8_t> cyan_mask(state.cyan_mask);

  const DotList& square = square_dots_in_row_order(state);
  // Both eyes see the same dots; one pass marks both masks.
  auto both = [&](float red_x, float red_y, float red_cos, float red_sin, float cyan_x, float cyan_y,
                  float cyan_cos, float cyan_sin, std::span<const Dot> dots) {
    rasterise_dots_both(red_mask, EyePlacement{nullptr, red_x, red_y, red_cos, red_sin}, cyan_mask,
                        EyePlacement{nullptr, cyan_x, cyan_y, cyan_cos, cyan_sin}, wpx, hpx, dots);
  };
  both(red.x, red.y, red.cos, red.sin, cyan.x, cyan.y, cyan.cos, cyan.sin, square);

  // The ball turns about the square's centre with its half-image; its relief only shifts x.
  const float half_side = state.side_px * 0.5f;
  const float dx = state.ball_pos.x - half_side;
  const float dy = state.ball_pos.y - half_side;
  const float ball_red_x = red.x + (red.cos * dx - red.sin * dy) - c * ball_relief;
  const float ball_red_y = red.y + (red.sin * dx + red.cos * dy);
  const float ball_cyan_x = cyan.x + (cyan.cos * dx - cyan.sin * dy) + c * ball_relief;
  const float ball_cyan_y = cyan.y + (cyan.sin * dx + cyan.cos * dy);
  clear_disc(red_mask, wpx, hpx, ball_red_x, ball_red_y, state.ball_radius_px);
  clear_disc(cyan_mask, wpx, hpx, ball_cyan_x, ball_cyan_y, state.ball_radius_px);
  both(ball_red_x, ball_red_y, red.cos, red.sin, ball_cyan_x, ball_cyan_y, cyan.cos, cyan.sin,
       state.ball_dots);

  const float a = state.paddle_half_width;
  const float b = state.paddle_half_height;
  if (!state.train) {
    // The paddle stays horizontal whatever the rotation.
    const float p = dioptres_to_points(settings.paddle_relief, ppi) * c;
    const float ex = state.paddle_x - half_side;
    const float ey = state.paddle_y - half_side;
    const float red_x = (red.x + ex) - p;
    const float red_y = red.y + ey;
    const float cyan_x = (cyan.x + ex) + p;
    const float cyan_y = cyan.y + ey;
    clear_rect(red_mask, wpx, hpx, red_x, red_y, a, b);
    clear_rect(cyan_mask, wpx, hpx, cyan_x, cyan_y, a, b);
    both(red_x, red_y, 1.0f, 0.0f, cyan_x, cyan_y, 1.0f, 0.0f, state.paddle_dots);
  }

  if (state.levels.level > 6) {
    // The obstacle stands at half the paddle's depth and turns with its half-image.
    const float q = dioptres_to_points(settings.paddle_relief * 0.5f, ppi) * c;
    const float ox = state.obstacle_x - half_side;
    const float red_x = (red.x + (red.cos * ox - red.sin * 0.0f)) - q;
    const float red_y = red.y + (red.sin * ox + red.cos * 0.0f);
    const float cyan_x = (cyan.x + (cyan.cos * ox - cyan.sin * 0.0f)) + q;
    const float cyan_y = cyan.y + (cyan.sin * ox + cyan.cos * 0.0f);
    clear_rect(red_mask, wpx, hpx, red_x, red_y, a, b);
    clear_rect(cyan_mask, wpx, hpx, cyan_x, cyan_y, a, b);
    both(red_x, red_y, red.cos, red.sin, cyan_x, cyan_y, cyan.cos, cyan.sin, state.obstacle_dots);
  }

  composite_region(red_mask, cyan_mask, state.image, region);

  const platform::RgbaImage& image = state.image;
  if (!state.stereogram_texture) {
    state.stereogram_texture =
        textures.create(kStereogramTextureName, platform::view_of(image), platform::TextureFilter::Nearest);
  } else if (reallocated) {
    textures.replace(*state.stereogram_texture, platform::view_of(image));
  } else if (!is_empty(region)) {
    // Straight from the image: the row stride skips the pixels outside the rectangle.
    const platform::ImageView view{image.pixels.data() + (region.y0 * image.width + region.x0) * 4,
                                   region.x1 - region.x0, region.y1 - region.y0, image.width};
    textures.update(*state.stereogram_texture, region.x0, region.y0, view);
  }
  if (!state.stereogram_texture || !*state.stereogram_texture) {
    platform::fatal("texture must exist after ensure_buffers/set");
  }
}

}  // namespace quorvane::engine
