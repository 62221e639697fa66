/*
 * Builds random dot sets from the thread's generator. A rectangle gets the count it is given; a
 * disc gets a count from its area and density, and each of its dots is drawn by rejection.
 */
#include "engine/dots.hpp"

#include "engine/random.hpp"

namespace quorvane::engine {

DotList make_rect_dots(std::uint64_t count, float hx, float hy) {
  Rng& rng = thread_rng();
  DotList dots;
  dots.reserve(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    const float x = rng.uniform(-hx, hx);
    const float y = rng.uniform(-hy, hy);
    dots.push_back(Dot{x, y});
  }
  return dots;
}

DotList make_disc_dots(float r, float density) {
  const float pi = 3.1415927f;
  const std::uint64_t count = saturating_count(density * ((pi * r * r) * DOT_AREA_FACTOR));
  Rng& rng = thread_rng();
  DotList dots;
  dots.reserve(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    // Redraws from the bounding square until the point falls inside the disc, which takes about
    // 4/pi tries per dot on average.
    for (;;) {
      const float x = rng.uniform(-r, r);
      const float y = rng.uniform(-r, r);
      if (x * x + y * y <= r * r) {
        dots.push_back(Dot{x, y});
        break;
      }
    }
  }
  return dots;
}

}  // namespace quorvane::engine
