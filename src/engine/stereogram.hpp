// The red/cyan random-dot anaglyph: eye masks, composition and upload to the texture store.
#pragma once

#include <cstdint>
#include <span>

#include "engine/dots.hpp"
#include "engine/playing_state.hpp"
#include "platform/image.hpp"
#include "platform/texture_store.hpp"

namespace quorvane::engine {

struct Settings;

// Cells [x0, x1) x [y0, y1) of the masks and the image; empty when x1 == x0 or y1 == y0.
using DirtyRect = PlayingState::DirtyRect;

inline constexpr const char* kStereogramTextureName = "stereogram";

// Draws the frame's picture and leaves state.stereogram_texture present and current. Clears,
// composes and uploads this frame's dirty rectangle together with the previous frame's, so that a
// jump of the half-images leaves nothing of the earlier picture behind.
void render_stereogram(PlayingState& state, const Settings& settings, std::uint64_t wpx, std::uint64_t hpx,
                       float h, float v, float r, platform::TextureStore& textures);

// Sizes the masks and the image for wpx x hpx (zero masks, white image) when the size changed and
// returns true; otherwise clears `region` in both masks and returns false.
bool ensure_buffers(PlayingState& state, std::uint64_t wpx, std::uint64_t hpx, const DirtyRect& region);

// Marks the 2 x 2 block ending at each turned and placed dot, clipped to the mask.
void rasterise_dots(std::span<std::uint8_t> mask, std::uint64_t wpx, std::uint64_t hpx, float cx, float cy,
                    float cos, float sin, std::span<const Dot> dots);

// Where one eye's half-image puts a dot set: the mask, the centre and the turn.
struct EyePlacement {
  std::uint8_t* cells = nullptr;  // set from the mask by the functions below
  float cx = 0.0f;
  float cy = 0.0f;
  float cos = 1.0f;
  float sin = 0.0f;
};

// The same as rasterise_dots in each mask, in one pass over the dots.
void rasterise_dots_both(std::span<std::uint8_t> red_mask, const EyePlacement& red,
                         std::span<std::uint8_t> cyan_mask, const EyePlacement& cyan, std::uint64_t wpx,
                         std::uint64_t hpx, std::span<const Dot> dots);

// Zeroes the cells whose centre lies within r of (cx, cy).
void clear_disc(std::span<std::uint8_t> mask, std::uint64_t wpx, std::uint64_t hpx, float cx, float cy,
                float r);

// Zeroes the axis-aligned box of half sizes (a, b) around (cx, cy).
void clear_rect(std::span<std::uint8_t> mask, std::uint64_t wpx, std::uint64_t hpx, float cx, float cy,
                float a, float b);

// Writes the anaglyph colour of every cell of `region` into `image` (whose width is the masks').
void composite_region(std::span<const std::uint8_t> red_mask, std::span<const std::uint8_t> cyan_mask,
                      platform::RgbaImage& image, const DirtyRect& region);

}  // namespace quorvane::engine
