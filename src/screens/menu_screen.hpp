// The menu screen: the about button, the settings panel and the Play and Train buttons.
#pragma once

#include "engine/app.hpp"
#include "platform/context.hpp"

namespace quorvane::screens {

inline constexpr float RANGE_LABEL_WIDTH = 45.0f;
inline constexpr float RANGE_SLIDER_WIDTH = 255.0f;
inline constexpr const char* kOppositeRotationLabel = "Sens opposés (cyclodisparité à fusionner)";

// The menu in its full-window panel.
void menu_panel(engine::App& app, platform::Context& ctx);

// Draws the whole screen inside the menu's panel; the buttons act in the frame they are clicked.
void menu_screen(engine::App& app, float range_label_width, float range_slider_width, platform::Context& ctx);

}  // namespace quorvane::screens
