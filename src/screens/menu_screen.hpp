// The menu screen: the about button, the settings panel and the Play and Train buttons.
#pragma once

#include <imgui.h>

#include <optional>

#include "engine/app.hpp"
#include "platform/context.hpp"
#include "platform/geometry.hpp"

namespace quorvane::screens {

inline constexpr float SECTION_SPACE = 15.0f;
inline constexpr float MIN_SQUARE_SIZE = 400.0f;
inline constexpr float FALLBACK_SQUARE_MAX = 1080.0f;
inline const ImVec2 START_BUTTON_SIZE{200.0f, 80.0f};
inline constexpr ImU32 PLUS25_FILL = IM_COL32(34, 197, 94, 255);
inline constexpr ImU32 PLUS50_FILL = IM_COL32(22, 163, 74, 255);
inline constexpr const char* OPPOSITE_ROTATION_LABEL = "Sens opposés (cyclodisparité à fusionner)";
inline constexpr const char* OPPOSITE_ROTATION_HINT =
    "Décoché : les deux carrés tournent ensemble, du même angle — les deux yeux voient le même plan incliné, "
    "sans disparité torsionnelle.\n"
    "Coché : chaque carré prend la moitié de l'angle affiché, en sens inverse — le patient doit "
    "cyclofusionner.";

// Draws the whole screen inside the menu's panel; the buttons act in the frame they are clicked.
void menu_screen(engine::App& app, float range_label_width, float range_slider_width, platform::Context& ctx);

void settings_column(engine::App& app, float range_label_width, float range_slider_width,
                     platform::Context& ctx);
void settings_panel(engine::App& app, float range_label_width, float range_slider_width,
                    platform::Context& ctx);
void about_button(engine::Screen& screen);
void paddle_width_row(float& paddle_width);
void start_buttons(engine::App& app, platform::Context& ctx);

// The largest square the settings allow: the monitor's height, never below MIN_SQUARE_SIZE, or
// FALLBACK_SQUARE_MAX while the monitor is unknown.
float square_size_limit(const std::optional<platform::Vec2>& monitor_size);

// Sets the square size to the limit on the first call of the run, then keeps it within
// [MIN_SQUARE_SIZE, limit]. Returns the limit.
float apply_square_size_limit(engine::App& app, const std::optional<platform::Vec2>& monitor_size);

}  // namespace quorvane::screens
