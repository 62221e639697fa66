// Float to integer conversions that truncate toward zero and saturate instead of overflowing: NaN,
// infinities and out-of-range values all have a defined result.
#pragma once

#include <cstdint>
#include <limits>

namespace quorvane::engine {

// value truncated toward zero into [0, limit]; NaN and negatives give 0.
constexpr std::uint64_t saturating_count(float value,
                                         std::uint64_t limit = std::numeric_limits<std::uint64_t>::max()) {
  if (!(value > 0.0f)) return 0;
  // 2^64 as a float: no u64 holds this or anything above it.
  if (value >= 18446744073709551616.0f) return limit;
  const auto count = static_cast<std::uint64_t>(value);
  return count < limit ? count : limit;
}

// value truncated toward zero to a signed 32-bit integer, saturating at both ends; NaN gives 0.
constexpr std::int32_t saturating_i32(float value) {
  if (!(value == value)) return 0;
  if (value >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

}  // namespace quorvane::engine
