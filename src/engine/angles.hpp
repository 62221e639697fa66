// Angles come in degrees from the settings and the cycles; the trigonometry wants radians.
#pragma once

namespace quorvane::engine {

inline constexpr float kDegToRad = 0.017453292f;

}  // namespace quorvane::engine
