// Random dot sets: offsets of dot centres from the centre of the object that owns them.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/saturating.hpp"  // dot counts are saturating counts of float areas

namespace quorvane::engine {

struct Dot {
  float x = 0.0f;
  float y = 0.0f;
};
using DotList = std::vector<Dot>;

inline constexpr float DOT_AREA_FACTOR = 0.015625f;  // dots per square point at density 1

// count dots, x uniform in [-hx, hx) then y uniform in [-hy, hy).
DotList make_rect_dots(std::uint64_t count, float hx, float hy);

// Dots uniform in the closed disc of radius r, density x (pi r^2) x DOT_AREA_FACTOR of them.
DotList make_disc_dots(float r, float density);

}  // namespace quorvane::engine
