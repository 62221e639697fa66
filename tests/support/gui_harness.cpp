/*
 * Drives Dear ImGui screens without a window: the harness makes its own ImGui context and restores
 * the previous one when destroyed. Each frame call feeds the queued pointer, key, wheel and text
 * input into ImGui, runs the body between NewFrame and Render while the screens widget log records
 * widget rectangles, and returns the commands the body issued. The free helpers find widgets by
 * label, click over three frames, check placement and read drawn text back from a draw list's
 * vertices.
 */
#include "support/gui_harness.hpp"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "screens/fonts.hpp"

namespace quorvane::testing {

GuiHarness::GuiHarness(float width, float height, bool with_bold) {
  // Saved so the destructor can make it current again.
  previous_ = ImGui::GetCurrentContext();
  gui_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(gui_);
  ImGuiIO& io = ImGui::GetIO();
  // With null file names ImGui writes no settings or log files.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  // Each navigation key stands at its own slot of the key table.
  for (int key = 0; key < ImGuiKey_COUNT; ++key) io.KeyMap[key] = key;
  std::vector<std::uint8_t> bold;
  if (with_bold) {
    // A missing file leaves bold empty, and the empty vector is still passed on.
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", std::ios::binary);
    bold.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  screens::install_fonts(io, bold);
  unsigned char* pixels = nullptr;
  int w = 0;
  int h = 0;
  // Builds the font atlas, which ImGui needs before the first NewFrame; the pixels themselves are
  // not used.
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(kFontAtlasTexture));
  ctx.textures = &textures;
  ctx.imgui = gui_;
  ctx.input.monitor_size = platform::Vec2{1920.0f, 1080.0f};
  set_display_size(width, height);
}

GuiHarness::~GuiHarness() {
  screens::set_widget_log(nullptr);
  ImGui::DestroyContext(gui_);
  ImGui::SetCurrentContext(previous_);
}

void GuiHarness::set_display_size(float width, float height) {
  ctx.input.content_rect = platform::Rect{0.0f, 0.0f, width, height};
  ctx.input.outer_rect = platform::Rect{100.0f, 100.0f, 100.0f + width, 100.0f + height};
}

std::vector<platform::Command> GuiHarness::frame(const FrameBody& body) {
  ImGui::SetCurrentContext(gui_);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(ctx.input.content_rect.width(), ctx.input.content_rect.height());
  io.DeltaTime = 1.0f / 60.0f;
  // Pointer position, button and modifiers persist between frames, while wheel deltas are used
  // once and then zeroed.
  io.MousePos = mouse_;
  io.MouseDown[0] = mouse_down_;
  io.KeyCtrl = ctrl_;
  io.KeyShift = shift_;
  io.MouseWheel = wheel_;
  io.MouseWheelH = wheel_h_;
  wheel_ = wheel_h_ = 0.0f;
  // A queued key is down for exactly one frame: all keys are cleared, the queued ones set, then
  // the queue emptied.
  for (int key = 0; key < ImGuiKey_COUNT; ++key) io.KeysDown[key] = false;
  for (ImGuiKey key : gui_keys_) io.KeysDown[key] = true;
  gui_keys_.clear();
  if (!typed_.empty()) io.AddInputCharactersUTF8(typed_.c_str());
  typed_.clear();
  ctx.input.time += 1.0 / 60.0;
  ctx.commands.clear();
  widgets_.clear();
  // The log points at widgets_ only while the body runs, so it holds just this frame's widgets and
  // nothing writes into it between frames.
  screens::set_widget_log(&widgets_);
  ImGui::NewFrame();
  body(ctx);
  ImGui::Render();
  screens::set_widget_log(nullptr);
  // Cleared after the frame so a press is seen by one frame only.
  ctx.input.pressed.reset();
  return ctx.commands;
}

std::optional<platform::Rect> GuiHarness::widget(const std::string& label) const {
  // Searching from the back returns the widget recorded last when several share a label.
  for (auto it = widgets_.rbegin(); it != widgets_.rend(); ++it) {
    if (it->label == label) return it->rect;
  }
  return std::nullopt;
}

ImVec2 centre_of(const platform::Rect& rect) {
  return ImVec2((rect.min_x + rect.max_x) * 0.5f, (rect.min_y + rect.max_y) * 0.5f);
}

platform::Rect rect_of(const ImGuiWindow& window) {
  return platform::Rect{window.Pos.x, window.Pos.y, window.Pos.x + window.Size.x,
                        window.Pos.y + window.Size.y};
}

::testing::AssertionResult centred_within(const platform::Rect& rect, const platform::Rect& area) {
  const ImVec2 centre = centre_of(rect);
  const ImVec2 area_centre = centre_of(area);
  // Both checks must hold; centring allows 1 px, so a rect from 10 to 30 in an area from 0 to 40
  // has centre 20 against 20.
  const bool inside = rect.min_x >= area.min_x && rect.min_y >= area.min_y && rect.max_x <= area.max_x &&
                      rect.max_y <= area.max_y;
  const bool centred =
      std::abs(centre.x - area_centre.x) <= 1.0f && std::abs(centre.y - area_centre.y) <= 1.0f;
  if (inside && centred) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << rect.min_x << ", " << rect.min_y << ")-(" << rect.max_x << ", " << rect.max_y << ") in ("
         << area.min_x << ", " << area.min_y << ")-(" << area.max_x << ", " << area.max_y << ")"
         << (inside ? "" : ": not inside") << (centred ? "" : ": not centred");
}

std::string drawn_text(const ImDrawList& list) {
  // A glyph is drawn as a quad whose corners take the corners of its place in the font atlas.
  std::map<std::array<float, 4>, ImWchar> glyphs;
  for (const ImFont* font : ImGui::GetIO().Fonts->Fonts) {
    for (const ImFontGlyph& glyph : font->Glyphs) {
      if (glyph.Visible) glyphs.emplace(std::array{glyph.U0, glyph.V0, glyph.U1, glyph.V1}, glyph.Codepoint);
    }
  }
  const auto uv_is = [](const ImDrawVert& v, float u, float w) { return v.uv.x == u && v.uv.y == w; };
  std::string text;
  const ImVector<ImDrawVert>& v = list.VtxBuffer;
  // A glyph quad is taken to run top-left, top-right, bottom-right, bottom-left; a match skips its
  // other three vertices, and quads that match no glyph are passed over.
  for (int i = 0; i + 3 < v.Size; ++i) {
    const auto found = glyphs.find(std::array{v[i].uv.x, v[i].uv.y, v[i + 2].uv.x, v[i + 2].uv.y});
    if (found == glyphs.end()) continue;
    const auto& [u0, v0, u1, v1] = found->first;
    if (!uv_is(v[i + 1], u1, v0) || !uv_is(v[i + 3], u0, v1)) continue;
    char utf8[5];
    // utf8 holds up to four bytes plus the terminator that ImTextCharToUtf8 writes.
    text += ImTextCharToUtf8(utf8, found->second);
    i += 3;
  }
  return text;
}

std::vector<platform::Command> click_at(GuiHarness& gui, ImVec2 point, const FrameBody& body) {
  gui.move_mouse(point.x, point.y);
  // Press and release come in separate frames after the hover, and the commands of all three
  // frames are joined in order.
  std::vector<platform::Command> all = gui.frame(body);  // hover first, as a real pointer would
  gui.set_mouse_down(true);
  std::vector<platform::Command> more = gui.frame(body);
  all.insert(all.end(), more.begin(), more.end());
  gui.set_mouse_down(false);
  more = gui.frame(body);
  all.insert(all.end(), more.begin(), more.end());
  return all;
}

std::vector<platform::Command> click_widget(GuiHarness& gui, const std::string& label,
                                            const FrameBody& body) {
  // This first frame records the widgets so the label can be found; if it is missing, gtest
  // records a non-fatal failure and only this frame's commands return.
  std::vector<platform::Command> all = gui.frame(body);
  const std::optional<platform::Rect> rect = gui.widget(label);
  if (!rect) {
    ADD_FAILURE() << "no widget \"" << label << "\" on screen";
    return all;
  }
  std::vector<platform::Command> more = click_at(gui, centre_of(*rect), body);
  all.insert(all.end(), more.begin(), more.end());
  return all;
}

}  // namespace quorvane::testing
