// The per-cell work of the anaglyph: eye masks, their clearing and their composition.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "engine/saturating.hpp"
#include "engine/stereogram.hpp"
#include "platform/log.hpp"

namespace quorvane::engine {

namespace {

void require_cells(std::size_t size, std::uint64_t wpx, std::uint64_t hpx) {
  // A mask smaller than its stated size would let a clipped index run past it.
  if (hpx != 0 && wpx > size / hpx) platform::fatal("eye mask smaller than the content area");
}

// Marks the 2 x 2 block ending at the cell of (x, y), each cell only inside the mask. A point
// left of or above the mask marks nothing.
void mark_block_clipped(std::uint8_t* cells, std::uint64_t wpx, std::uint64_t hpx, float x, float y) {
  if (x < 0.0f || y < 0.0f) return;
  // Both are at least 0 here (NaN gives 0).
  const auto ix = static_cast<std::uint64_t>(saturating_i32(x));
  const auto iy = static_cast<std::uint64_t>(saturating_i32(y));
  for (std::uint64_t row = iy == 0 ? 0 : iy - 1; row <= iy && row < hpx; ++row) {
    for (std::uint64_t col = ix == 0 ? 0 : ix - 1; col <= ix && col < wpx; ++col) cells[row * wpx + col] = 1;
  }
}

// The fast paths work on 32-bit cell offsets and count cells in floats, which is exact up to 2^24.
constexpr std::uint64_t kMaxFastSide = std::uint64_t{1} << 24;
constexpr std::uint64_t kMaxFastCells = std::numeric_limits<std::int32_t>::max();
// Below this, x + 0.5 is exact in a float, which the disc's row runs rely on.
constexpr std::uint64_t kMaxExactCell = std::uint64_t{1} << 22;
bool fast_sizes(std::uint64_t wpx, std::uint64_t hpx) {
  return wpx <= kMaxFastSide && hpx <= kMaxFastSide && wpx * hpx <= kMaxFastCells;
}

// On x86-64 Linux the composition also gets an AVX2 build, picked at load time where the processor
// has it; the baseline build stays for every other processor.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__linux__)
#define QUORVANE_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#define QUORVANE_FLATTEN __attribute__((flatten))
#else
#define QUORVANE_WIDE_VECTORS
#define QUORVANE_FLATTEN
#endif

// Loops over blocks of a fixed length become vector code even at the compiler's cheapest cost model.
constexpr std::size_t kDotBlock = 64;
constexpr std::size_t kCellBlock = 32;

template <std::size_t kEyes>
void rasterise_eyes(const std::array<EyePlacement, kEyes>& eyes, std::uint64_t wpx, std::uint64_t hpx,
                    std::span<const Dot> dots) {
  std::size_t i = 0;
  if (fast_sizes(wpx, hpx)) {
    const float width = static_cast<float>(wpx);
    const float height = static_cast<float>(hpx);
    const auto row = static_cast<std::int32_t>(wpx);
    constexpr std::uint16_t kPair = 0x0101;
    // With one angle for every eye (no opposite rotation) the dots are turned once for all.
    bool same_turn = true;
    for (const EyePlacement& eye : eyes)
      same_turn = same_turn && eye.cos == eyes[0].cos && eye.sin == eyes[0].sin;
    float turned_x[kEyes][kDotBlock];
    float turned_y[kEyes][kDotBlock];
    std::int32_t offsets[kEyes][kDotBlock];  // of the top-left cell of each dot's block
    // Copies, so that the byte stores below cannot be taken to change them.
    std::array<std::uint8_t*, kEyes> cells;
    for (std::size_t e = 0; e < kEyes; ++e) cells[e] = eyes[e].cells;
    for (; i + kDotBlock <= dots.size(); i += kDotBlock) {
      const Dot* block = dots.data() + i;
      for (std::size_t e = 0; e < (same_turn ? 1 : kEyes); ++e) {
        const float cos = eyes[e].cos;
        const float sin = eyes[e].sin;
        for (std::size_t j = 0; j < kDotBlock; ++j) {
          turned_x[e][j] = cos * block[j].x - sin * block[j].y;
          turned_y[e][j] = sin * block[j].x + cos * block[j].y;
        }
      }
      int outside = 0;
      for (std::size_t e = 0; e < kEyes; ++e) {
        const float* tx = turned_x[same_turn ? 0 : e];
        const float* ty = turned_y[same_turn ? 0 : e];
        const float cx = eyes[e].cx;
        const float cy = eyes[e].cy;
        for (std::size_t j = 0; j < kDotBlock; ++j) {
          const float x = tx[j] + cx;
          const float y = ty[j] + cy;
          // Columns ix - 1 and ix and rows iy - 1 and iy are all inside when 1 <= x < W and 1 <= y < H.
          const bool inside = (x >= 1.0f) & (x < width) & (y >= 1.0f) & (y < height);
          const auto ix = static_cast<std::int32_t>(inside ? x : 1.0f);
          const auto iy = static_cast<std::int32_t>(inside ? y : 1.0f);
          offsets[e][j] = (iy - 1) * row + (ix - 1);
          outside |= !inside;
        }
      }
      if (outside == 0) [[likely]] {
        for (std::size_t j = 0; j < kDotBlock; ++j) {
          for (std::size_t e = 0; e < kEyes; ++e) {
            std::uint8_t* top_left = cells[e] + offsets[e][j];
            std::memcpy(top_left, &kPair, 2);
            std::memcpy(top_left + wpx, &kPair, 2);
          }
        }
      } else {
        for (std::size_t j = 0; j < kDotBlock; ++j) {
          for (std::size_t e = 0; e < kEyes; ++e) {
            const std::size_t t = same_turn ? 0 : e;
            mark_block_clipped(eyes[e].cells, wpx, hpx, turned_x[t][j] + eyes[e].cx,
                               turned_y[t][j] + eyes[e].cy);
          }
        }
      }
    }
  }
  for (const Dot& dot : dots.subspan(i)) {
    for (const EyePlacement& eye : eyes) {
      const float x = (eye.cos * dot.x - eye.sin * dot.y) + eye.cx;
      const float y = (eye.sin * dot.x + eye.cos * dot.y) + eye.cy;
      mark_block_clipped(eye.cells, wpx, hpx, x, y);
    }
  }
}

// The dot loops get the wide build too; flattening puts the whole loop into each build.
QUORVANE_WIDE_VECTORS QUORVANE_FLATTEN void rasterise_one(const std::array<EyePlacement, 1>& eyes,
                                                          std::uint64_t wpx, std::uint64_t hpx,
                                                          std::span<const Dot> dots) {
  rasterise_eyes<1>(eyes, wpx, hpx, dots);
}

QUORVANE_WIDE_VECTORS QUORVANE_FLATTEN void rasterise_two(const std::array<EyePlacement, 2>& eyes,
                                                          std::uint64_t wpx, std::uint64_t hpx,
                                                          std::span<const Dot> dots) {
  rasterise_eyes<2>(eyes, wpx, hpx, dots);
}

// Pixels as the image stores them, R, G, B, A in memory order, written as two 16-bit halves.
constexpr bool kLittle = std::endian::native == std::endian::little;
constexpr unsigned kFirstShift = kLittle ? 0 : 8;
constexpr unsigned kSecondShift = kLittle ? 8 : 0;

// Mask bytes are 0 or 1, so byte - 1 is 255 where the mask is clear: a cyan dot takes the red out of
// the white, a red dot the green and the blue; alpha is always 255.
inline void composite_pixel(std::uint8_t red, std::uint8_t cyan, std::uint8_t* out) {
  const std::uint16_t r = static_cast<std::uint8_t>(red - 1u);
  const std::uint16_t c = static_cast<std::uint8_t>(cyan - 1u);
  const auto red_green = static_cast<std::uint16_t>((c << kFirstShift) | (r << kSecondShift));
  const auto blue_alpha = static_cast<std::uint16_t>((r << kFirstShift) | (0xFFu << kSecondShift));
  std::memcpy(out, &red_green, 2);
  std::memcpy(out + 2, &blue_alpha, 2);
}

// One block of pixels; the three rows never overlap.
void composite_block(const std::uint8_t* __restrict red, const std::uint8_t* __restrict cyan,
                     std::uint8_t* __restrict out) {
  for (std::size_t j = 0; j < kCellBlock; ++j) composite_pixel(red[j], cyan[j], out + j * 4);
}

QUORVANE_WIDE_VECTORS
void composite_row(const std::uint8_t* red, const std::uint8_t* cyan, std::uint8_t* out, std::size_t count) {
  if (count < kCellBlock) {
    for (std::size_t i = 0; i < count; ++i) composite_pixel(red[i], cyan[i], out + i * 4);
    return;
  }
  std::size_t i = 0;
  for (; i + kCellBlock <= count; i += kCellBlock) composite_block(red + i, cyan + i, out + i * 4);
  // The last block may overlap the one before it: a pixel written twice gets the same value.
  if (i < count) {
    const std::size_t at = count - kCellBlock;
    composite_block(red + at, cyan + at, out + at * 4);
  }
}

// Clears the cells of [x0, x1) in one row whose centre lies within r. Away from the centre the
// float distance never shrinks (every rounding step is monotonic), so those cells form one run:
// its ends are found by bisection with the very test of each cell, then the run is cleared at once.
void clear_disc_row(std::uint8_t* row, std::uint64_t x0, std::uint64_t x1, float cx, float dy2, float r2) {
  auto within = [&](std::uint64_t x) {
    const float dx = (static_cast<float>(x) + 0.5f) - cx;
    return dx * dx + dy2 <= r2;
  };
  if (x1 > kMaxExactCell) {
    for (std::uint64_t x = x0; x < x1; ++x) {
      if (within(x)) row[x] = 0;
    }
    return;
  }
  // The nearest cell lies next to the last one whose centre is left of cx; a few candidates around
  // it absorb the rounding, and outside the row the nearest is at its end.
  const float last = static_cast<float>(x1 - 1);
  const float guess = std::floor(cx - 0.5f);
  const float nearest_f =
      guess > static_cast<float>(x0) ? (guess < last ? guess : last) : static_cast<float>(x0);
  const auto nearest = static_cast<std::uint64_t>(nearest_f);
  std::uint64_t inside = x1;
  for (std::uint64_t x = nearest > x0 ? nearest - 1 : x0; x <= nearest + 2 && x < x1; ++x) {
    if (within(x)) {
      inside = x;
      break;
    }
  }
  if (inside == x1) return;
  std::uint64_t lo = x0;  // first cell of the run: within(lo) is what the bisection ends on
  for (std::uint64_t hi = inside; lo < hi;) {
    const std::uint64_t mid = lo + (hi - lo) / 2;
    if (within(mid)) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  std::uint64_t end = x1;  // one past the last cell of the run
  for (std::uint64_t from = inside + 1; from < end;) {
    const std::uint64_t mid = from + (end - from) / 2;
    if (within(mid)) {
      from = mid + 1;
    } else {
      end = mid;
    }
  }
  std::memset(row + lo, 0, end - lo);
}

}  // namespace

bool ensure_buffers(PlayingState& state, std::uint64_t wpx, std::uint64_t hpx, const DirtyRect& region) {
  if (state.buffer_size != BufferSize{wpx, hpx}) {
    // Sizes whose byte count does not fit are refused like any allocation failure.
    constexpr std::uint64_t kMaxBytes = std::numeric_limits<std::size_t>::max();
    if (hpx != 0 && wpx > kMaxBytes / 4 / hpx) throw std::bad_alloc();
    const std::uint64_t cells = wpx * hpx;
    const std::uint64_t bytes = cells * 4;
    state.red_mask.assign(cells, 0);
    state.cyan_mask.assign(cells, 0);
    state.image.pixels.assign(bytes, 255);
    state.image.width = wpx;
    state.image.height = hpx;
    state.buffer_size = BufferSize{wpx, hpx};
    return true;
  }
  if (region.x1 > wpx || region.y1 > hpx) platform::fatal("dirty rectangle outside the eye masks");
  const std::size_t width = region.x1 > region.x0 ? region.x1 - region.x0 : 0;
  if (width == 0) return false;
  for (std::uint64_t y = region.y0; y < region.y1; ++y) {
    const std::size_t at = y * wpx + region.x0;
    std::memset(state.red_mask.data() + at, 0, width);
    std::memset(state.cyan_mask.data() + at, 0, width);
  }
  return false;
}

void rasterise_dots(std::span<std::uint8_t> mask, std::uint64_t wpx, std::uint64_t hpx, float cx, float cy,
                    float cos, float sin, std::span<const Dot> dots) {
  require_cells(mask.size(), wpx, hpx);
  if (wpx == 0 || hpx == 0) return;
  rasterise_one({EyePlacement{mask.data(), cx, cy, cos, sin}}, wpx, hpx, dots);
}

void rasterise_dots_both(std::span<std::uint8_t> red_mask, const EyePlacement& red,
                         std::span<std::uint8_t> cyan_mask, const EyePlacement& cyan, std::uint64_t wpx,
                         std::uint64_t hpx, std::span<const Dot> dots) {
  require_cells(red_mask.size(), wpx, hpx);
  require_cells(cyan_mask.size(), wpx, hpx);
  if (wpx == 0 || hpx == 0) return;
  EyePlacement first = red;
  EyePlacement second = cyan;
  first.cells = red_mask.data();
  second.cells = cyan_mask.data();
  rasterise_two({first, second}, wpx, hpx, dots);
}

void clear_disc(std::span<std::uint8_t> mask, std::uint64_t wpx, std::uint64_t hpx, float cx, float cy,
                float r) {
  require_cells(mask.size(), wpx, hpx);
  const std::uint64_t x0 = saturating_count(std::floor(cx - r), wpx);
  const std::uint64_t x1 = saturating_count(std::ceil(cx + r), wpx);
  const std::uint64_t y0 = saturating_count(std::floor(cy - r), hpx);
  const std::uint64_t y1 = saturating_count(std::ceil(cy + r), hpx);
  if (!(y0 < y1 && x0 < x1)) return;
  const float r2 = r * r;
  for (std::uint64_t y = y0; y < y1; ++y) {
    const float dy = (static_cast<float>(y) + 0.5f) - cy;
    clear_disc_row(mask.data() + y * wpx, x0, x1, cx, dy * dy, r2);
  }
}

void clear_rect(std::span<std::uint8_t> mask, std::uint64_t wpx, std::uint64_t hpx, float cx, float cy,
                float a, float b) {
  require_cells(mask.size(), wpx, hpx);
  const std::uint64_t x0 = saturating_count(std::floor(cx - a), wpx);
  const std::uint64_t x1 = saturating_count(std::ceil(cx + a), wpx);
  const std::uint64_t y0 = saturating_count(std::floor(cy - b), hpx);
  const std::uint64_t y1 = saturating_count(std::ceil(cy + b), hpx);
  if (!(x0 < x1 && y0 < y1)) return;
  for (std::uint64_t y = y0; y < y1; ++y) std::memset(mask.data() + y * wpx + x0, 0, x1 - x0);
}

void composite_region(std::span<const std::uint8_t> red_mask, std::span<const std::uint8_t> cyan_mask,
                      platform::RgbaImage& image, const DirtyRect& region) {
  const std::uint64_t wpx = image.width;
  const std::uint64_t hpx = image.height;
  if (region.x1 <= region.x0 || region.y1 <= region.y0) return;
  if (region.x1 > wpx || region.y1 > hpx || image.pixels.size() / 4 < wpx * hpx) {
    platform::fatal("dirty rectangle outside the image");
  }
  require_cells(red_mask.size(), wpx, hpx);
  require_cells(cyan_mask.size(), wpx, hpx);
  const std::size_t count = region.x1 - region.x0;
  for (std::uint64_t y = region.y0; y < region.y1; ++y) {
    const std::size_t at = y * wpx + region.x0;
    composite_row(red_mask.data() + at, cyan_mask.data() + at, image.pixels.data() + at * 4, count);
  }
}

}  // namespace quorvane::engine
