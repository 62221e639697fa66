// The eye-mask rules written the plain way, cell by cell, to hold the real code against.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/dots.hpp"

namespace quorvane::testing {

using Mask = std::vector<std::uint8_t>;

// Marks the 2 x 2 block ending at each turned dot's cell, inside the mask only.
void plain_marks(Mask& mask, std::uint64_t w, std::uint64_t h, float cx, float cy, float cos, float sin,
                 const engine::DotList& dots);
// Clears the cells of the disc's clamped box whose centre lies within r.
void plain_clear_disc(Mask& mask, std::uint64_t w, std::uint64_t h, float cx, float cy, float r);
// Clears the cells of the clamped box around (cx, cy) with half sizes (a, b).
void plain_clear_rect(Mask& mask, std::uint64_t w, std::uint64_t h, float cx, float cy, float a, float b);

}  // namespace quorvane::testing
