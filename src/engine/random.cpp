#include "engine/random.hpp"

#include <cmath>

namespace quorvane::engine {

Rng::Rng() {
  std::random_device device;
  std::seed_seq seq{device(), device(), device(), device()};
  engine_.seed(seq);
}

float Rng::uniform(float lo, float hi) {
  // 24 random bits make every float of [0, 1) on the grid 2^-24 equally likely; the product can
  // still round up to hi, which the half-open range excludes.
  const float unit = static_cast<float>(engine_() >> 40) * 0x1.0p-24f;
  float value = lo + (hi - lo) * unit;
  if (value >= hi) value = std::nextafter(hi, lo);
  if (value < lo) value = lo;
  return value;
}

Rng& thread_rng() {
  thread_local Rng rng;
  return rng;
}

}  // namespace quorvane::engine
