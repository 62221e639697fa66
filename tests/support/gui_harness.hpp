// Runs frames of the real GUI code without a window: an ImGui context with the program's fonts
// and theme, a display size, synthetic mouse and keyboard input, and a Context with a fake
// texture store. The screens' widget log is attached, so tests find widgets by their labels.
#pragma once

#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/context.hpp"
#include "screens/widget_log.hpp"
#include "support/fake_texture_store.hpp"

struct ImGuiWindow;

namespace quorvane::testing {

using FrameBody = std::function<void(platform::Context&)>;

// The font atlas' texture id, far from the fake store's small ids.
inline constexpr std::uintptr_t kFontAtlasTexture = 0xF0F0F0;

class GuiHarness {
 public:
  // Installs the program's fonts; with_bold also builds the "titre_gras" family.
  explicit GuiHarness(float width = 1000.0f, float height = 860.0f, bool with_bold = true);
  ~GuiHarness();
  GuiHarness(const GuiHarness&) = delete;
  GuiHarness& operator=(const GuiHarness&) = delete;

  // One frame: feeds the pending input, runs `body` between NewFrame and Render, and returns the
  // frame's commands. Time advances by 1/60 s per frame.
  std::vector<platform::Command> frame(const FrameBody& body);

  void set_display_size(float width, float height);
  void set_monitor(std::optional<platform::Vec2> monitor) { ctx.input.monitor_size = monitor; }
  void move_mouse(float x, float y) { mouse_ = ImVec2(x, y); }
  void set_mouse_down(bool down) { mouse_down_ = down; }
  void set_ctrl(bool down) { ctrl_ = down; }
  void set_shift(bool down) { shift_ = down; }
  // Wheel turns for the next frame: positive vertical is away from the user, positive horizontal
  // to the left, as the toolkit counts them.
  void turn_wheel(float vertical, float horizontal = 0.0f) {
    wheel_ += vertical;
    wheel_h_ += horizontal;
  }
  // A key of the toolkit's own keyboard navigation (arrows, Space, Enter), down for the next frame
  // and up again after it: a second press needs a frame in between.
  void press_gui_key(ImGuiKey key) { gui_keys_.push_back(key); }
  void press_key(platform::Key key) { ctx.input.pressed.set(static_cast<std::size_t>(key)); }
  // Characters typed before the next frame.
  void type_text(const std::string& text) { typed_ += text; }

  // What the screens logged in the last frame, in drawing order.
  const std::vector<screens::LoggedWidget>& widgets() const { return widgets_; }
  // The last widget of the last frame logged under `label`.
  std::optional<platform::Rect> widget(const std::string& label) const;

  platform::Context ctx;
  FakeTextureStore textures;

 private:
  ImGuiContext* previous_ = nullptr;
  ImGuiContext* gui_ = nullptr;
  ImVec2 mouse_{-1.0f, -1.0f};
  bool mouse_down_ = false;
  bool ctrl_ = false;
  bool shift_ = false;
  float wheel_ = 0.0f;
  float wheel_h_ = 0.0f;
  std::vector<ImGuiKey> gui_keys_;
  std::string typed_;
  std::vector<screens::LoggedWidget> widgets_;
};

// Clicks at a point: a frame to hover, one with the button down, one with it up. Returns the
// commands of the three frames.
std::vector<platform::Command> click_at(GuiHarness& gui, ImVec2 point, const FrameBody& body);

// Runs a frame to find the widget logged under `label`, then clicks its centre. Fails the
// calling test when the label is not on screen.
std::vector<platform::Command> click_widget(GuiHarness& gui, const std::string& label, const FrameBody& body);

ImVec2 centre_of(const platform::Rect& rect);

// The characters whose glyphs stand in a draw list, in drawing order, as UTF-8: what the toolkit
// really drew, not what it was asked to. Blanks draw nothing, so they are not among them.
std::string drawn_text(const ImDrawList& list);

// Where a toolkit window stood in the last frame.
platform::Rect rect_of(const ImGuiWindow& window);
// `rect` lies inside `area`, its centre within a point of the area's on each axis.
::testing::AssertionResult centred_within(const platform::Rect& rect, const platform::Rect& area);

template <typename T>
std::vector<T> commands_of(const std::vector<platform::Command>& commands) {
  std::vector<T> out;
  for (const platform::Command& c : commands) {
    if (const T* t = std::get_if<T>(&c)) out.push_back(*t);
  }
  return out;
}

}  // namespace quorvane::testing
