// The three bound rows of the vergence cycles, and the two horizontal presets.
#pragma once

#include <imgui.h>

namespace quorvane::screens {

inline constexpr float HORIZONTAL_BOUND = 40.0f;  // Δ
inline constexpr float VERTICAL_BOUND = 5.0f;     // Δ
inline constexpr float ROTATION_BOUND = 3.0f;     // degrees
inline constexpr ImU32 DIVERGENCE_FILL = IM_COL32(6, 182, 212, 255);
inline constexpr ImU32 CONVERGENCE_FILL = IM_COL32(249, 115, 22, 255);
inline constexpr const char* DIVERGENCE_PRESET = "Divergence (-8 / +8 Δ)";
inline constexpr const char* CONVERGENCE_PRESET = "Convergence (-6 / +18 Δ)";

// Label then slider over [bound, 0]; `bound` is the negative end.
void range_min_editor(float label_width, float slider_width, float& value, float bound);
// Slider over [0, bound] then label; the widths come in the order their boxes stand.
void range_max_editor(float slider_width, float label_width, float& value, float bound);

// Each runs inside a row the caller opened; items follow one another on that row.
void horizontal_range_row(float label_width, float slider_width, float& min, float& max);
void vertical_range_row(float label_width, float slider_width, float& min, float& max);
void rotation_range_row(float label_width, float slider_width, float& min, float& max);

}  // namespace quorvane::screens
