/*
 * Reference versions of the mask operations on a row-major w by h mask. The marking function sets
 * cells to 1 around rotated, shifted dots, and the two clears set cells to 0 inside a disc or a
 * box.
 */
#include "support/plain_masks.hpp"

#include <cmath>
#include <limits>

namespace quorvane::testing {

namespace {

std::int64_t truncated(float v) {
  // NaN fails v == v and maps to 0. Values at or above 2^31 clamp to the int32 maximum, and all
  // others truncate toward zero.
  if (!(v == v)) return 0;
  if (v >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int64_t>(v);
}

// The span is half-open, from floor(lo) to ceil(hi): lo 3.5 and hi 6.5 admit cells 3 to 6.
bool in_box(float v, float lo, float hi) { return v >= std::floor(lo) && v < std::ceil(hi); }

}  // namespace

void plain_marks(Mask& mask, std::uint64_t w, std::uint64_t h, float cx, float cy, float cos, float sin,
                 const engine::DotList& dots) {
  for (const engine::Dot& d : dots) {
    const float x = (cos * d.x - sin * d.y) + cx;
    if (x < 0.0f) continue;
    const float y = (sin * d.x + cos * d.y) + cy;
    if (y < 0.0f) continue;
    const std::int64_t ix = truncated(x), iy = truncated(y);
    // A turned dot at x 3.7, y 2.2 marks columns 2 to 3 and rows 1 to 2. The bounds check drops
    // cells off the mask, such as column -1 for x below 1.
    for (std::int64_t row = iy - 1; row <= iy; ++row) {
      for (std::int64_t col = ix - 1; col <= ix; ++col) {
        if (col >= 0 && col < static_cast<std::int64_t>(w) && row >= 0 && row < static_cast<std::int64_t>(h)) {
          mask[row * w + col] = 1;
        }
      }
    }
  }
}

void plain_clear_disc(Mask& mask, std::uint64_t w, std::uint64_t h, float cx, float cy, float r) {
  for (std::uint64_t y = 0; y < h; ++y) {
    for (std::uint64_t x = 0; x < w; ++x) {
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      if (!in_box(fx, cx - r, cx + r) || !in_box(fy, cy - r, cy + r)) continue;
      const float dx = (fx + 0.5f) - cx;
      const float dy = (fy + 0.5f) - cy;
      // Cell centres are tested: with cx 5 and r 1.5, cell 3 on the centre row is cleared, since
      // dx is -1.5 and 2.25 <= 2.25.
      if (dx * dx + dy * dy <= r * r) mask[y * w + x] = 0;
    }
  }
}

void plain_clear_rect(Mask& mask, std::uint64_t w, std::uint64_t h, float cx, float cy, float a, float b) {
  for (std::uint64_t y = 0; y < h; ++y) {
    for (std::uint64_t x = 0; x < w; ++x) {
      if (in_box(static_cast<float>(x), cx - a, cx + a) && in_box(static_cast<float>(y), cy - b, cy + b))
        mask[y * w + x] = 0;
    }
  }
}

}  // namespace quorvane::testing
