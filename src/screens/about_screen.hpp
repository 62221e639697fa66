// The about page: the exercise explained, the donation link, the controls, the consent box.
#pragma once

#include <imgui.h>

#include "engine/settings.hpp"
#include "platform/context.hpp"
#include "screens/fonts.hpp"

namespace quorvane::screens {

inline constexpr float ABOUT_COLUMN_WIDTH = 600.0f;
inline constexpr float ABOUT_TITLE_SIZE = kTitleFontSize;  // the atlas holds that size
inline const ImVec2 CONTROLS_GRID_SPACING{20.0f, 6.0f};
inline constexpr float CONTROLS_GRID_MAX_COLUMN_WIDTH = 420.0f;

struct ControlHelp {
  const char* key;
  const char* description;
};
extern const ControlHelp CONTROLS_HELP[7];

// The about page in its full-window panel.
void about_panel(engine::Screen& screen, bool& usage_stats_consent, const bool& bold_titles,
                 platform::Context& ctx);

void about_screen(engine::Screen& screen, bool& usage_stats_consent, const bool& bold_titles,
                  platform::Context& ctx);

}  // namespace quorvane::screens
