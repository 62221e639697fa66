// The look of every screen: a compact dark theme so that the whole settings panel fits the
// 1000 x 860 window, and the colours the screens share.
#pragma once

#include <imgui.h>

namespace quorvane::screens {

// Brighter than the ordinary text, for titles that must stand out.
inline constexpr ImU32 kStrongTextColour = IM_COL32(255, 255, 255, 255);
inline constexpr ImU32 kWhite = IM_COL32(255, 255, 255, 255);
inline constexpr ImU32 kBlack = IM_COL32(0, 0, 0, 255);
inline constexpr ImU32 ACCENT_BLUE = IM_COL32(59, 130, 246, 255);

// Narrowest a cell of a grid may be, like the width of a small interactive widget.
inline constexpr float kInteractionWidth = 40.0f;

void apply_style(ImGuiStyle& style);

}  // namespace quorvane::screens
