// The per-thread pseudo-random generator, seeded by the system; tests reseed it.
#pragma once

#include <cstdint>
#include <random>

namespace quorvane::engine {

class Rng {
 public:
  Rng();
  void seed(std::uint64_t value) { engine_.seed(value); }
  // Uniform over the half-open range [lo, hi); lo itself when the range is empty.
  float uniform(float lo, float hi);

 private:
  std::mt19937_64 engine_;
};

// The calling thread's generator.
Rng& thread_rng();

}  // namespace quorvane::engine
