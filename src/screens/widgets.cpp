/*
 * Layout helpers and widgets built on Dear ImGui. The spacing and centring helpers move the cursor
 * before the next item. The width functions work out a widget's size from the same style values
 * the toolkit sizes it with, so that centre_next can place it before it is drawn. The widgets log
 * their rectangle through widget_log right after drawing.
 */
#include "screens/widgets.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cstdio>

#include "screens/widget_log.hpp"

namespace quorvane::screens {

void add_space(float points) {
  // A dummy adds the spacing once more after itself; take it off its height.
  const float height = std::max(0.0f, points - ImGui::GetStyle().ItemSpacing.y);
  // With an item spacing of 4, add_space(10) makes a 6-point dummy that, with the spacing after
  // it, gives 10; a request below the spacing gives a zero-height dummy and the gap stays the
  // spacing.
  ImGui::Dummy(ImVec2(0.0f, height));
}

void add_row_space(float points) {
  // SameLine's second argument replaces the item spacing instead of adding to it, so the spacing
  // is added back.
  ImGui::SameLine(0.0f, ImGui::GetStyle().ItemSpacing.x + points);
}

void centre_next(float width, float column_width) {
  // Width 160 in a 600-point column gives an offset of 220; an item wider than the column gets 0
  // and starts at the line start.
  const float offset = std::max(0.0f, (column_width - width) * 0.5f);
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + offset);
}

void centre_next(float width) {
  centre_next(width, ImGui::GetContentRegionAvail().x);
}

float label_width(const char* label) {
  return ImGui::CalcTextSize(label, nullptr, true).x;
}

float button_width(const char* label) {
  return label_width(label) + ImGui::GetStyle().FramePadding.x * 2.0f;
}

float checkbox_width(const char* label) {
  const float text = label_width(label);
  // The box is a square one frame high; inner spacing and text count only when the label shows
  // text, so a "##id" label is just the box.
  return ImGui::GetFrameHeight() + (text > 0.0f ? ImGui::GetStyle().ItemInnerSpacing.x + text : 0.0f);
}

float plain_slider_width(const char* label) {
  const float text = label_width(label);
  return ImGui::CalcItemWidth() + (text > 0.0f ? ImGui::GetStyle().ItemInnerSpacing.x + text : 0.0f);
}

bool filled_button(const char* label, ImU32 fill, ImU32 text, ImVec2 size) {
  // Hover and press get the same fill, so the button keeps its colour in every state; the four
  // pushes match PopStyleColor(4).
  ImGui::PushStyleColor(ImGuiCol_Button, fill);
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, fill);
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, fill);
  ImGui::PushStyleColor(ImGuiCol_Text, text);
  const bool clicked = ImGui::Button(label, size);
  ImGui::PopStyleColor(4);
  log_last_item(label);
  return clicked;
}

int slider_decimals(float lo, float hi) {
  const float span = hi - lo;
  // A range of 0 to 255 shows 0 decimals, 0.5 to 20 one, 0 to 1 two; a reversed range has a
  // negative span and gets two.
  if (span >= 100.0f) return 0;
  if (span >= 10.0f) return 1;
  return 2;
}

bool plain_slider(const char* label, float& field, float lo, float hi) {
  const double min = lo;
  const double max = hi;
  double value = std::clamp(static_cast<double>(field), min, max);
  char format[16];
  // Builds a format such as "%.1f"; the doubled percent sign yields a literal one.
  std::snprintf(format, sizeof format, "%%.%df", slider_decimals(lo, hi));
  const bool changed = ImGui::SliderScalar(label, ImGuiDataType_Double, &value, &min, &max, format,
                                           ImGuiSliderFlags_AlwaysClamp);
  field = static_cast<float>(value);
  log_last_item(label);
  return changed;
}

bool logged_checkbox(const char* label, bool& value) {
  const bool clicked = ImGui::Checkbox(label, &value);
  log_last_item(label);
  return clicked;
}

void separator_line(float width) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // The dummy reserves a one-point row so the layout moves on; the line is drawn along its top
  // edge.
  ImGui::Dummy(ImVec2(width, 1.0f));
  ImGui::GetWindowDrawList()->AddLine(at, ImVec2(at.x + width, at.y), ImGui::GetColorU32(ImGuiCol_Separator));
}

void remove_scroll_range(ScrollAxis axis) {
  // The scroll range of the next frame is measured from how far the content reached in this one.
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (axis == ScrollAxis::Horizontal) {
    // With the reach set back to the start, the measured content size along this axis is zero; an
    // item drawn afterwards would push it out again.
    window->DC.CursorMaxPos.x = window->DC.CursorStartPos.x;
  } else {
    window->DC.CursorMaxPos.y = window->DC.CursorStartPos.y;
  }
}

}  // namespace quorvane::screens
