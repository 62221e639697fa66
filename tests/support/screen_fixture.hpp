// A screen as the window shows it: drawn by the frame loop, inside its panel, from a fresh App.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app.hpp"
#include "frames/frame_loop.hpp"
#include "support/gui_harness.hpp"

namespace quorvane::testing {

class ScreenTest : public ::testing::Test {
 protected:
  FrameBody body() {
    return [this](platform::Context& ctx) { frames::update(app, ctx); };
  }
  std::vector<platform::Command> frame() { return gui.frame(body()); }
  std::vector<platform::Command> click(const std::string& label) { return click_widget(gui, label, body()); }

  GuiHarness gui;
  engine::App app;
};

}  // namespace quorvane::testing
