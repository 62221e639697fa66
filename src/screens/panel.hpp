// The full-window panel each screen is drawn in.
#pragma once

#include <imgui.h>

#include "platform/geometry.hpp"

namespace quorvane::screens {

// Opens a toolkit window covering `content`: no title bar, not movable, nothing saved, not raised
// when clicked, not scrolled by the wheel (a screen that scrolls holds its own scroll area).
// Close it with ImGui::End().
void begin_full_window_panel(const char* id, const platform::Rect& content, ImGuiWindowFlags extra = 0);

}  // namespace quorvane::screens
