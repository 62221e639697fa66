/*
 * Draws the play screen: play_panel opens a borderless, unpadded, unfilled full-window panel and
 * play_overlay fills it. The stereogram goes in as an image at its pixel size; over it, straight
 * onto the window's draw list, come the vergence readout at bottom right, the level counter at top
 * right and a column of trophies under the counter. The readout and counter are logged with their
 * rectangles through log_widget. Trophies are drawn only when a trophy texture is given, between a
 * premultiplied-blend callback and a render-state reset.
 */
#include "screens/play_overlay.hpp"

#include <imgui.h>

#include <algorithm>
#include <cfloat>

#include "platform/premultiplied_blend.hpp"
#include "screens/fonts.hpp"
#include "screens/panel.hpp"
#include "screens/readout.hpp"
#include "screens/widget_log.hpp"

namespace quorvane::screens {

namespace {

constexpr ImU32 HUD_TEXT_GRAY = IM_COL32(160, 160, 160, 255);
constexpr float kHudMargin = 8.0f;
constexpr float kCounterMargin = 16.0f;
constexpr float kTrophyGap = 8.0f;
constexpr float kTrophyBottomMargin = 40.0f;
// Each slot's side is its pitch divided by this ratio, so 1.12 leaves the remainder of the pitch
// as the gap below each trophy.
constexpr float kTrophySizeRatio = 1.12f;
// The column is split into this many pitches, and no more than this many trophies are drawn.
constexpr float kTrophyLevels = 10.0f;
// White at about 27 % opacity, premultiplied like the trophy's pixels (the trophies are drawn
// with premultiplied blending).
constexpr ImU32 TROPHY_DIM_TINT = IM_COL32(70, 70, 70, 70);
constexpr ImU32 kTrophyBrightTint = IM_COL32(255, 255, 255, 255);

ImTextureID texture_id(const platform::TextureHandle& texture) {
  return reinterpret_cast<ImTextureID>(texture.id());
}

// Falls back to the toolkit's current font when that size was not built, so callers always get a
// font.
ImFont* proportional(float size) {
  ImFont* font = find_font(FontFamily::Proportional, size);
  return font != nullptr ? font : ImGui::GetFont();
}

ImVec2 text_size(ImFont* font, float size, const std::string& text) {
  // One line, never wrapped.
  return font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.c_str());
}

// Paints `text` with its right-top corner at `anchor`; returns the text's rectangle.
platform::Rect paint_right_top(ImDrawList& painter, ImFont* font, float size, ImVec2 anchor,
                               const std::string& text, ImU32 colour) {
  const ImVec2 extent = text_size(font, size, text);
  // Example: anchor (800, 16) and text 120 wide and 150 high give x from 680 to 800 and y from 16
  // to 166.
  const platform::Rect rect{anchor.x - extent.x, anchor.y, anchor.x, anchor.y + extent.y};
  painter.AddText(font, size, ImVec2(rect.min_x, rect.min_y), colour, text.c_str());
  return rect;
}

}  // namespace

std::string hud_text(float h, float v, float r, bool opposite_rotation) {
  return "Vergence H : " + format_signed(h) + " Δ   Vergence V : " + format_signed(v) +
         " Δ   Rotation : " + format_signed(r) + "°" + (opposite_rotation ? " (opposés)" : "");
}

std::string counter_text(const engine::LevelProgress& levels) {
  // Both counts are zero-based, hence the +1: level 2 with best level 4 reads "3/5".
  return std::to_string(levels.level + 1) + "/" + std::to_string(levels.best_level + 1);
}

std::vector<TrophySlot> trophy_slots(const platform::Rect& counter, const platform::Rect& content,
                                     const engine::LevelProgress& levels) {
  std::vector<TrophySlot> slots;
  const float y0 = counter.max_y + kTrophyGap;
  // Height left between the counter and the bottom margin; zero, negative or NaN room fails the
  // negated test and yields no slots.
  const float room = content.max_y - kTrophyBottomMargin - y0;
  if (!(room > 0.0f)) return slots;
  // Example: room 600 gives pitch min(60, 107.52) = 60 and side about 53.6; room 2000 caps pitch
  // at 107.52, side 96.
  const float pitch = std::min(room / kTrophyLevels, TROPHY_MAX_PITCH);
  const float side = pitch / kTrophySizeRatio;
  // The column's right edge lines up with the counter's right edge.
  const float x0 = counter.max_x - side;
  const float x1 = x0 + side;
  // Ten levels at most, whatever the record says.
  const std::uint64_t last =
      std::min<std::uint64_t>(levels.best_level, static_cast<std::uint64_t>(kTrophyLevels) - 1);
  for (std::uint64_t i = 0; i <= last; ++i) {
    const float top = y0 + static_cast<float>(i) * pitch;
    // Slots up to the current level are bright; levels reached before but above the current one
    // are dim.
    slots.push_back(TrophySlot{platform::Rect{x0, top, x1, top + side}, i <= levels.level});
  }
  return slots;
}

void play_overlay(const platform::TextureHandle& stereogram, const platform::Rect& content,
                  bool opposite_rotation, float h, float v, float r, const engine::LevelProgress& levels,
                  const std::optional<platform::TextureHandle>& trophy) {
  // The image is the panel's first item; inside play_panel, with zero window padding, it starts at
  // the content's top-left.
  ImGui::Image(texture_id(stereogram),
               ImVec2(static_cast<float>(stereogram.width()), static_cast<float>(stereogram.height())));
  ImDrawList& painter = *ImGui::GetWindowDrawList();

  const std::string hud = hud_text(h, v, r, opposite_rotation);
  ImFont* hud_font = proportional(HUD_FONT_SIZE);
  const ImVec2 hud_size = text_size(hud_font, HUD_FONT_SIZE, hud);
  // Bottom-right corner of the readout sits kHudMargin in from the content's bottom-right.
  const ImVec2 hud_at(content.max_x - kHudMargin - hud_size.x, content.max_y - kHudMargin - hud_size.y);
  painter.AddText(hud_font, HUD_FONT_SIZE, hud_at, HUD_TEXT_GRAY, hud.c_str());
  log_widget(hud, platform::Rect{hud_at.x, hud_at.y, hud_at.x + hud_size.x, hud_at.y + hud_size.y});

  // Painted twice, a point apart, so that the thin face reads heavier.
  const std::string counter = counter_text(levels);
  ImFont* counter_font = proportional(COUNTER_FONT_SIZE);
  const float top = content.min_y + kCounterMargin;
  // First pass one point to the left; the second pass below is at the true anchor and only its
  // rectangle is logged and used for the trophies.
  paint_right_top(painter, counter_font, COUNTER_FONT_SIZE,
                  ImVec2(content.max_x - kCounterMargin - 1.0f, top), counter, HUD_TEXT_GRAY);
  const platform::Rect counter_rect =
      paint_right_top(painter, counter_font, COUNTER_FONT_SIZE, ImVec2(content.max_x - kCounterMargin, top),
                      counter, HUD_TEXT_GRAY);
  log_widget(counter, counter_rect);

  if (!trophy) return;
  const std::vector<TrophySlot> slots = trophy_slots(counter_rect, content, levels);
  if (slots.empty()) return;
  // The trophy's pixels are premultiplied, and so is the dim tint: blend them as such.
  painter.AddCallback(platform::premultiplied_blend, nullptr);
  for (const TrophySlot& slot : slots) {
    painter.AddImage(texture_id(*trophy), ImVec2(slot.rect.min_x, slot.rect.min_y),
                     ImVec2(slot.rect.max_x, slot.rect.max_y), ImVec2(0.0f, 0.0f), ImVec2(1.0f, 1.0f),
                     slot.bright ? kTrophyBrightTint : TROPHY_DIM_TINT);
  }
  // Returns the renderer to its normal blending so draw commands after the trophies are not
  // blended as premultiplied.
  painter.AddCallback(ImDrawCallback_ResetRenderState, nullptr);
}

void play_panel(const platform::TextureHandle& stereogram, const platform::Rect& content,
                bool opposite_rotation, float h, float v, float r, const engine::LevelProgress& levels,
                const std::optional<platform::TextureHandle>& trophy) {
  // The window's padding, rounding and border are read when it begins, so these can be popped
  // right after begin_full_window_panel without reaching other windows.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));
  begin_full_window_panel("##game", content,
                          ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar |
                              ImGuiWindowFlags_NoNavInputs | ImGuiWindowFlags_NoNavFocus);
  ImGui::PopStyleVar(4);
  play_overlay(stereogram, content, opposite_rotation, h, v, r, levels, trophy);
  ImGui::End();
}

}  // namespace quorvane::screens
