/*
 * Checks the float-to-integer conversions, which truncate toward zero and clamp instead of
 * overflowing. NaN gives 0, negatives give 0 for the unsigned count, and values out of range stop
 * at the limit or at the int32 bounds.
 */
#include "engine/saturating.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace quorvane::engine {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();
constexpr std::int32_t kI32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kI32Min = std::numeric_limits<std::int32_t>::min();

TEST(SaturatingCount, EdgesOfTheUnsignedRange) {
  struct Case {
    float value;
    std::uint64_t limit;
    std::uint64_t count;
  };
  const Case cases[] = {
      {kNaN, kU64Max, 0},
      {0.0f, kU64Max, 0},
      {-3.5f, kU64Max, 0},
      {-kInf, kU64Max, 0},
      {-0.9f, kU64Max, 0},
      {0.9f, kU64Max, 0},
      {2.9f, kU64Max, 2},
      {52.5f, kU64Max, 52},
      {2551.5f, kU64Max, 2551},
      {1e30f, kU64Max, kU64Max},
      // The largest float below 2^64 still fits; 2^64 itself does not.
      {18446742974197923840.0f, kU64Max, 18446742974197923840u},
      {18446744073709551616.0f, kU64Max, kU64Max},
      {kInf, kU64Max, kU64Max},
      // With a limit: truncated first, then held to the limit.
      {1919.9f, 1920, 1919},
      {1920.0f, 1920, 1920},
      {1920.5f, 1920, 1920},
      {kInf, 1920, 1920},
      {kNaN, 1920, 0},
      {-5.0f, 1920, 0},
      {7.0f, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(saturating_count(c.value, c.limit), c.count) << c.value << " limit " << c.limit;
  }
}

TEST(SaturatingI32, EdgesOfTheSignedRange) {
  struct Case {
    float value;
    std::int32_t result;
  };
  // 2147483520 is 2^31 - 128, the largest float below 2^31. -2147483904 is the next float below
  // -2^31, and -2^31 itself fits exactly.
  const Case cases[] = {
      {kNaN, 0},
      {0.9f, 0},
      {-0.9f, 0},
      {2.9f, 2},
      {-2.9f, -2},
      // Floats next to 2^31 and -2^31 on either side.
      {2147483520.0f, 2147483520},
      {2147483648.0f, kI32Max},
      {-2147483520.0f, -2147483520},
      {-2147483648.0f, kI32Min},
      {-2147483904.0f, kI32Min},
      {kInf, kI32Max},
      {-kInf, kI32Min},
  };
  // Truncation is toward zero, so -2.9 gives -2 rather than -3.
  for (const Case& c : cases) EXPECT_EQ(saturating_i32(c.value), c.result) << c.value;
}

}  // namespace
}  // namespace quorvane::engine
