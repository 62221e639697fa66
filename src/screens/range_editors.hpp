// The three bound rows of the vergence cycles, and the two horizontal presets.
#pragma once

namespace quorvane::screens {

inline constexpr const char* kDivergencePreset = "Divergence (-8 / +8 Δ)";
inline constexpr const char* kConvergencePreset = "Convergence (-6 / +18 Δ)";

// Each runs inside a row the caller opened; items follow one another on that row.
void horizontal_range_row(float label_width, float slider_width, float& min, float& max);
void vertical_range_row(float label_width, float slider_width, float& min, float& max);
void rotation_range_row(float label_width, float slider_width, float& min, float& max);

}  // namespace quorvane::screens
