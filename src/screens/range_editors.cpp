#include "screens/range_editors.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "screens/readout.hpp"
#include "screens/style.hpp"
#include "screens/widget_log.hpp"
#include "screens/widgets.hpp"

namespace quorvane::screens {

namespace {

constexpr float kHorizontalBound = 40.0f;  // Δ
constexpr float kVerticalBound = 5.0f;     // Δ
constexpr float kRotationBound = 3.0f;     // degrees
constexpr ImU32 DIVERGENCE_FILL = IM_COL32(6, 182, 212, 255);
constexpr ImU32 CONVERGENCE_FILL = IM_COL32(249, 115, 22, 255);

// The value as "{:+.1}", centred in a box one widget high.
void bound_label(float value, float width) {
  const std::string text = format_signed(value);
  const float height = ImGui::GetFrameHeight();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(width, height));
  const ImVec2 size = ImGui::CalcTextSize(text.c_str());
  ImGui::GetWindowDrawList()->AddText(ImVec2(at.x + (width - size.x) * 0.5f, at.y + (height - size.y) * 0.5f),
                                      ImGui::GetColorU32(ImGuiCol_Text), text.c_str());
  log_last_item(text);
}

// A slider without any text whose rail fills the box; the field is clamped whenever it is shown.
void bound_slider(float& value, float lo, float hi, float width) {
  const double min = lo;
  const double max = hi;
  double v = std::clamp(static_cast<double>(value), min, max);
  ImGui::PushID(&value);
  ImGui::SetNextItemWidth(width);
  if (ImGui::SliderScalar("##bound", ImGuiDataType_Double, &v, &min, &max, "",
                          ImGuiSliderFlags_AlwaysClamp | ImGuiSliderFlags_NoInput)) {
    // With no value text the toolkit does not round; aim at round decimals as the other sliders do.
    const double scale = std::pow(10.0, slider_decimals(lo, hi));
    v = std::clamp(std::round(v * scale) / scale, min, max);
  }
  ImGui::PopID();
  value = static_cast<float>(v);
}

// Label then slider over [bound, 0]; `bound` is the negative end.
void range_min_editor(float label_width, float slider_width, float& value, float bound) {
  bound_label(value, label_width);
  ImGui::SameLine();
  bound_slider(value, bound, 0.0f, slider_width);
}

// Slider over [0, bound] then label; the widths come in the order their boxes stand.
void range_max_editor(float slider_width, float label_width, float& value, float bound) {
  bound_slider(value, 0.0f, bound, slider_width);
  ImGui::SameLine();
  bound_label(value, label_width);
}

void bound_pair(float label_width, float slider_width, float& min, float& max, float bound) {
  range_min_editor(label_width, slider_width, min, -bound);
  ImGui::SameLine();
  range_max_editor(slider_width, label_width, max, bound);
}

}  // namespace

void horizontal_range_row(float label_width, float slider_width, float& min, float& max) {
  bound_pair(label_width, slider_width, min, max, kHorizontalBound);
  add_row_space(20.0f);
  if (filled_button(kDivergencePreset, DIVERGENCE_FILL, kWhite)) {
    min = -8.0f;
    max = 8.0f;
  }
  add_row_space(10.0f);
  if (filled_button(kConvergencePreset, CONVERGENCE_FILL, kWhite)) {
    min = -6.0f;
    max = 18.0f;
  }
}

void vertical_range_row(float label_width, float slider_width, float& min, float& max) {
  bound_pair(label_width, slider_width, min, max, kVerticalBound);
}

void rotation_range_row(float label_width, float slider_width, float& min, float& max) {
  bound_pair(label_width, slider_width, min, max, kRotationBound);
}

}  // namespace quorvane::screens
