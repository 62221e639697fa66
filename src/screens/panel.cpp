/*
 * Places and sizes the next toolkit window to the content rectangle on every call, then opens it
 * with the fixed panel flags plus any the caller adds.
 */
#include "screens/panel.hpp"

namespace quorvane::screens {

void begin_full_window_panel(const char* id, const platform::Rect& content, ImGuiWindowFlags extra) {
  constexpr ImGuiWindowFlags kPanelFlags =
      ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
      ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse;
  ImGui::SetNextWindowPos(ImVec2(content.min_x, content.min_y));
  ImGui::SetNextWindowSize(ImVec2(content.width(), content.height()));
  ImGui::Begin(id, nullptr, kPanelFlags | extra);
}

}  // namespace quorvane::screens
