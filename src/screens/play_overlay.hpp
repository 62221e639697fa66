// What stands over the game: the stereogram, the vergence readout, the level counter, trophies.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/levels.hpp"
#include "platform/geometry.hpp"
#include "platform/texture_store.hpp"

namespace quorvane::screens {

inline constexpr float HUD_FONT_SIZE = 14.0f;
inline constexpr float TROPHY_MAX_PITCH = 107.52f;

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

// The game's full-window panel, with no margin, border or fill of its own, and the overlay in it.
// The game reads its own keys: the toolkit's keyboard navigation stays out of the panel.
void play_panel(const platform::TextureHandle& stereogram, const platform::Rect& content,
                bool opposite_rotation, float h, float v, float r, const engine::LevelProgress& levels,
                const std::optional<platform::TextureHandle>& trophy);

void play_overlay(const platform::TextureHandle& stereogram, const platform::Rect& content,
                  bool opposite_rotation, float h, float v, float r, const engine::LevelProgress& levels,
                  const std::optional<platform::TextureHandle>& trophy);

}  // namespace quorvane::screens
