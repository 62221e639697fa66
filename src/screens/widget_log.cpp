/*
 * Appends each logged widget's label and rectangle to the list attached through set_widget_log;
 * with none attached, both logging calls return at once.
 */
#include "screens/widget_log.hpp"

#include <imgui.h>

namespace quorvane::screens {

namespace {

// The caller owns the list and must detach it before it goes away.
std::vector<LoggedWidget>* g_log = nullptr;

}  // namespace

void set_widget_log(std::vector<LoggedWidget>* log) {
  g_log = log;
}

void log_widget(std::string_view label, const platform::Rect& rect) {
  if (g_log == nullptr) return;
  g_log->push_back(LoggedWidget{std::string(label), rect});
}

void log_last_item(std::string_view label) {
  if (g_log == nullptr) return;
  // Screen coordinates of the last item drawn.
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  log_widget(label, platform::Rect{min.x, min.y, max.x, max.y});
}

}  // namespace quorvane::screens
