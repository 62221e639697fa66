// What stands over the game: the stereogram, the vergence readout, the level counter, trophies.
#pragma once

#include <imgui.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/levels.hpp"
#include "platform/geometry.hpp"
#include "platform/texture_store.hpp"

namespace quorvane::screens {

inline constexpr float HUD_FONT_SIZE = 14.0f;
inline constexpr ImU32 HUD_TEXT_GRAY = IM_COL32(160, 160, 160, 255);
inline constexpr float HUD_MARGIN = 8.0f;
inline constexpr float COUNTER_MARGIN = 16.0f;
inline constexpr float TROPHY_GAP = 8.0f;
inline constexpr float TROPHY_BOTTOM_MARGIN = 40.0f;
inline constexpr float TROPHY_MAX_PITCH = 107.52f;
inline constexpr float TROPHY_SIZE_RATIO = 1.12f;
inline constexpr float TROPHY_LEVELS = 10.0f;
// White at about 27 % opacity, premultiplied like the trophy's pixels (the trophies are drawn
// with premultiplied blending).
inline constexpr ImU32 TROPHY_DIM_TINT = IM_COL32(70, 70, 70, 70);
inline constexpr ImU32 TROPHY_BRIGHT_TINT = IM_COL32(255, 255, 255, 255);

// "Vergence H : +0.0 Δ   Vergence V : +0.0 Δ   Rotation : +0.0°", then " (opposés)" when the
// half-images turn in opposite directions.
std::string hud_text(float h, float v, float r, bool opposite_rotation);
// "3/5": the level and the best level reached, counted from 1.
std::string counter_text(const engine::LevelProgress& levels);

struct TrophySlot {
  platform::Rect rect;
  bool bright = false;
};
// One slot per level reached, from the top down, right-aligned with the counter; none when the
// column has no room.
std::vector<TrophySlot> trophy_slots(const platform::Rect& counter, const platform::Rect& content,
                                     const engine::LevelProgress& levels);

// Paints `text` with its right-top corner at `anchor`; returns the text's rectangle.
platform::Rect paint_right_top(ImDrawList& painter, ImFont* font, float size, ImVec2 anchor,
                               const std::string& text, ImU32 colour);

void play_overlay(const platform::TextureHandle& stereogram, const platform::Rect& content,
                  bool opposite_rotation, float h, float v, float r, const engine::LevelProgress& levels,
                  const std::optional<platform::TextureHandle>& trophy);

}  // namespace quorvane::screens
