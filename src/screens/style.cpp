/*
 * Sets the screens' look: apply_style first resets the style to the toolkit's defaults with its
 * dark colours, then overrides spacing, rounding and colours. Because of the reset, each call
 * gives the same result whatever the style held before.
 */
#include "screens/style.hpp"

namespace quorvane::screens {

namespace {

// What the update notice lays over the menu behind it.
constexpr ImU32 UPDATE_NOTICE_BACKDROP = IM_COL32(0, 0, 0, 100);

ImVec4 rgb(int r, int g, int b, int a = 255) {
  return ImVec4(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
                static_cast<float>(b) / 255.0f, static_cast<float>(a) / 255.0f);
}

}  // namespace

void apply_style(ImGuiStyle& style) {
  // Without this reset, settings not overridden below would keep whatever an earlier call or
  // caller left in the style.
  style = ImGuiStyle();
  ImGui::StyleColorsDark(&style);

  // Tight spacing: with 14-point text every widget is 18 points high and 3 points apart.
  style.WindowPadding = ImVec2(8.0f, 8.0f);
  style.FramePadding = ImVec2(4.0f, 2.0f);
  style.ItemSpacing = ImVec2(8.0f, 3.0f);
  style.ItemInnerSpacing = ImVec2(6.0f, 3.0f);
  style.CellPadding = ImVec2(4.0f, 2.0f);
  style.ScrollbarSize = 10.0f;
  style.GrabMinSize = 10.0f;
  style.WindowBorderSize = 0.0f;
  style.PopupBorderSize = 1.0f;
  style.WindowRounding = 0.0f;
  style.PopupRounding = 6.0f;
  style.FrameRounding = 2.0f;
  style.GrabRounding = 2.0f;
  style.ScrollbarRounding = 4.0f;

  ImVec4* c = style.Colors;
  c[ImGuiCol_Text] = rgb(200, 200, 200);
  c[ImGuiCol_TextDisabled] = rgb(120, 120, 120);
  c[ImGuiCol_WindowBg] = rgb(27, 27, 27);
  // Alpha 0: child windows add no fill, so the parent's background shows through.
  c[ImGuiCol_ChildBg] = rgb(0, 0, 0, 0);
  c[ImGuiCol_PopupBg] = rgb(32, 32, 32);
  c[ImGuiCol_Border] = rgb(70, 70, 70);
  c[ImGuiCol_FrameBg] = rgb(48, 48, 48);
  c[ImGuiCol_FrameBgHovered] = rgb(62, 62, 62);
  c[ImGuiCol_FrameBgActive] = rgb(72, 72, 72);
  c[ImGuiCol_SliderGrab] = rgb(105, 105, 105);
  c[ImGuiCol_SliderGrabActive] = rgb(140, 140, 140);
  c[ImGuiCol_CheckMark] = rgb(210, 230, 255);
  c[ImGuiCol_Button] = rgb(60, 60, 60);
  c[ImGuiCol_ButtonHovered] = rgb(75, 75, 75);
  c[ImGuiCol_ButtonActive] = rgb(90, 90, 90);
  c[ImGuiCol_Separator] = rgb(70, 70, 70);
  c[ImGuiCol_ScrollbarBg] = rgb(27, 27, 27);
  c[ImGuiCol_ScrollbarGrab] = rgb(70, 70, 70);
  c[ImGuiCol_ScrollbarGrabHovered] = rgb(90, 90, 90);
  c[ImGuiCol_ScrollbarGrabActive] = rgb(110, 110, 110);
  c[ImGuiCol_TextSelectedBg] = rgb(0, 92, 128);
  c[ImGuiCol_NavHighlight] = rgb(192, 222, 255);
  // Modal popups dim what lies behind them with the update notice's backdrop, black at alpha 100
  // of 255, about 39 %.
  c[ImGuiCol_ModalWindowDimBg] = ImGui::ColorConvertU32ToFloat4(UPDATE_NOTICE_BACKDROP);
}

}  // namespace quorvane::screens
