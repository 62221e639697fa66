/*
 * Drives the menu screen through a GUI harness that renders frames, finds widgets by label and
 * clicks them, then checks what the menu does to the app state. The checks cover the start buttons
 * and the fullscreen command, the layout in a 1000 px wide window, the about page, keyboard
 * navigation without scrolling, presets and checkboxes, clamping of out-of-range settings, and the
 * square size taken from the monitor height. Many checks need two frames, one to lay out widgets
 * and one to act on input.
 */
#include "screens/menu_screen.hpp"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "screens/range_editors.hpp"
#include "support/gui_harness.hpp"
#include "support/screen_fixture.hpp"

namespace quorvane::screens {
namespace {

using engine::Settings;
using testing::commands_of;

// Ties every listed Settings field into a tuple of references, so one EXPECT_EQ compares them all;
// a field left out of this list goes unchecked.
auto all_fields(const Settings& s) {
  return std::tie(s.horizontal_min, s.horizontal_max, s.horizontal_speed, s.vertical_min, s.vertical_max,
                  s.vertical_speed, s.rotation_min, s.rotation_max, s.rotation_speed, s.screen_ppi,
                  s.square_size, s.dot_density, s.ball_dot_density, s.ball_relief, s.ball_size, s.ball_speed,
                  s.paddle_width, s.paddle_speed, s.paddle_relief, s.opposite_rotation, s.cyan_on_right_eye,
                  s.sound_on);
}

class MenuScreenTest : public testing::ScreenTest {
 protected:
  MenuScreenTest() { app.usage_stats_sent = true; }  // no statistics thread from these games
};

TEST_F(MenuScreenTest, PlayAndTrainStartTheirGameInTheFrameOfTheClick) {
  // The mouse moves, presses and releases over separate frames; the screen change and a single
  // fullscreen request must come from the release frame.
  for (const auto& [label, train] : {std::pair{"Play", false}, std::pair{"Train", true}}) {
    SCOPED_TRACE(label);
    app.screen = engine::Screen::Menu;
    app.playing.reset();
    frame();
    const std::optional<platform::Rect> button = gui.widget(label);
    ASSERT_TRUE(button.has_value());
    EXPECT_FLOAT_EQ(button->width(), 200.0f);
    EXPECT_FLOAT_EQ(button->height(), 80.0f);
    gui.move_mouse(testing::centre_of(*button).x, testing::centre_of(*button).y);
    frame();
    gui.set_mouse_down(true);
    frame();
    gui.set_mouse_down(false);
    const std::vector<platform::Command> release = frame();
    EXPECT_EQ(app.screen, engine::Screen::Playing);
    ASSERT_TRUE(app.playing.has_value());
    EXPECT_EQ(app.playing->train, train);
    EXPECT_EQ(commands_of<platform::SetFullscreen>(release), (std::vector<platform::SetFullscreen>{{true}}));
  }
}

TEST_F(MenuScreenTest, TheStartRowIsCentredAndTheWholePanelFitsTheWindow) {
  frame();
  const platform::Rect play = *gui.widget("Play");
  const platform::Rect train = *gui.widget("Train");
  EXPECT_FLOAT_EQ(train.min_x - play.max_x, ImGui::GetStyle().ItemSpacing.x);
  // The Play and Train pair sits one item spacing apart, centred at x 500, half the 1000 px width,
  // with its bottom at or above y 860.
  EXPECT_FLOAT_EQ((play.min_x + train.max_x) * 0.5f, 500.0f);
  EXPECT_LE(train.max_y, 860.0f);
  for (const screens::LoggedWidget& w : gui.widgets()) {
    EXPECT_LE(w.rect.max_x, 1000.0f) << w.label;
  }
}

TEST_F(MenuScreenTest, AboutOpensTheAboutPageAndRetourComesBackWithTheSettingsUnchanged) {
  frame();
  const Settings before = app.settings;
  click("À propos");
  EXPECT_EQ(app.screen, engine::Screen::About);
  click("Retour");
  EXPECT_EQ(app.screen, engine::Screen::Menu);
  // Going to the about page and back must leave every setting unchanged.
  EXPECT_EQ(all_fields(app.settings), all_fields(before));
}

TEST_F(MenuScreenTest, KeyboardNavigationNeitherScrollsNorLosesItsActivation) {
  ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;  // as the window has it
  gui.set_display_size(1000.0f, 500.0f);                             // the panel's lower part is cut off
  frame();
  frame();
  ImGuiWindow* panel = ImGui::FindWindowByName("##menu");
  ASSERT_NE(panel, nullptr);
  const platform::Rect about = *gui.widget("À propos");
  const platform::Rect heading = *gui.widget("Réglages du stéréogramme");
  // Two frames after each key let the navigation move and settle before the scroll is read.
  const auto press = [&](ImGuiKey key) {
    gui.press_gui_key(key);
    frame();
    frame();
  };
  for (int i = 0; i < 30; ++i) {
    press(ImGuiKey_DownArrow);
    // The 500 px high display cuts off the panel, yet moving focus down must not scroll it.
    ASSERT_EQ(panel->Scroll.y, 0.0f) << "after " << i + 1 << " presses";
  }
  EXPECT_EQ(gui.widget("À propos")->min_y, about.min_y);
  EXPECT_EQ(gui.widget("Réglages du stéréogramme")->min_y, heading.min_y);
  // Back up to the first button; Space presses it.
  for (int i = 0; i < 40; ++i) press(ImGuiKey_UpArrow);
  EXPECT_EQ(panel->Scroll.y, 0.0f);
  EXPECT_EQ(app.screen, engine::Screen::Menu);
  // After 40 Up presses, focus rests on the first navigable item, the about button, and Space must
  // still activate it.
  press(ImGuiKey_Space);
  EXPECT_EQ(app.screen, engine::Screen::About);
}

struct PresetCase {
  const char* label;
  // The fields a preset writes, by member pointer; the percentage presets write one field, so it
  // is listed twice.
  float Settings::*first;
  float first_value;
  float Settings::*second;
  float second_value;
};

TEST_F(MenuScreenTest, PresetsWriteTheirAbsoluteValuesAndNothingElse) {
  const PresetCase cases[] = {
      {kDivergencePreset, &Settings::horizontal_min, -8.0f, &Settings::horizontal_max, 8.0f},
      {kConvergencePreset, &Settings::horizontal_min, -6.0f, &Settings::horizontal_max, 18.0f},
      {"+25%", &Settings::paddle_width, 1.25f, &Settings::paddle_width, 1.25f},
      {"+50%", &Settings::paddle_width, 1.5f, &Settings::paddle_width, 1.5f},
  };
  for (const PresetCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Starts from non-default horizontal bounds and paddle width so a preset has something to
    // overwrite.
    app.settings = Settings{};
    app.settings.horizontal_min = -33.0f;
    app.settings.horizontal_max = 2.0f;
    app.settings.paddle_width = 0.7f;
    frame();
    Settings expected = app.settings;
    expected.*c.first = c.first_value;
    expected.*c.second = c.second_value;
    click(c.label);
    EXPECT_EQ(all_fields(app.settings), all_fields(expected));
    // Presets set absolute values, so a second click gives the same settings.
    click(c.label);  // a second click changes nothing further
    EXPECT_EQ(all_fields(app.settings), all_fields(expected));
  }
}

TEST_F(MenuScreenTest, CheckboxesToggleTheirSwitch) {
  const std::pair<const char*, bool Settings::*> cases[] = {
      {kOppositeRotationLabel, &Settings::opposite_rotation},
      {"Filtre cyan sur l'œil droit", &Settings::cyan_on_right_eye},
      {"Son activé", &Settings::sound_on},
  };
  for (const auto& [label, field] : cases) {
    SCOPED_TRACE(label);
    const bool before = app.settings.*field;
    click(label);
    EXPECT_EQ(app.settings.*field, !before);
    click(label);
    EXPECT_EQ(app.settings.*field, before);
  }
}

struct ClampCase {
  float Settings::*field;
  float stored;
  float shown;
};

// Each value outside its range is pulled to the nearest bound on the first frame, e.g.
// horizontal_speed 10 becomes 5 and 0 becomes 1.
TEST_F(MenuScreenTest, EveryValueOutsideItsRangeIsPulledInWhenTheMenuShows) {
  const ClampCase cases[] = {
      {&Settings::horizontal_min, -41.0f, -40.0f}, {&Settings::horizontal_min, 0.5f, 0.0f},
      {&Settings::horizontal_max, -0.5f, 0.0f},    {&Settings::horizontal_max, 55.0f, 40.0f},
      {&Settings::vertical_min, -6.0f, -5.0f},     {&Settings::vertical_max, 5.5f, 5.0f},
      {&Settings::rotation_min, 1.0f, 0.0f},       {&Settings::rotation_max, 3.01f, 3.0f},
      {&Settings::horizontal_speed, 10.0f, 5.0f},  {&Settings::horizontal_speed, 0.0f, 1.0f},
      {&Settings::vertical_speed, 0.1f, 0.2f},     {&Settings::rotation_speed, 9.0f, 3.0f},
      {&Settings::screen_ppi, 20.0f, 50.0f},       {&Settings::screen_ppi, 301.0f, 300.0f},
      {&Settings::dot_density, 2.0f, 3.0f},        {&Settings::ball_dot_density, 6.0f, 5.0f},
      {&Settings::ball_relief, 0.0f, 0.5f},        {&Settings::ball_size, 2.5f, 2.0f},
      {&Settings::ball_speed, 0.1f, 0.2f},         {&Settings::paddle_width, 0.4f, 0.5f},
      {&Settings::paddle_speed, 0.9f, 0.8f},       {&Settings::paddle_speed, 0.0f, 0.1f},
      {&Settings::paddle_relief, 3.0f, 2.0f},
  };
  for (const ClampCase& c : cases) {
    app.settings = Settings{};
    app.settings.*c.field = c.stored;
    frame();
    EXPECT_EQ(app.settings.*c.field, c.shown) << "stored " << c.stored;
  }
}

TEST_F(MenuScreenTest, DefaultsAreLeftAloneButTheSquareSize) {
  Settings expected;
  // With no monitor set, the first frame gives square_size 1080, as in the "unknown" square cases.
  expected.square_size = 1080.0f;
  frame();
  frame();
  EXPECT_EQ(all_fields(app.settings), all_fields(expected));
}

TEST_F(MenuScreenTest, ANumberTypedIntoASliderIsStoredClamped) {
  frame();
  const platform::Rect slider = *gui.widget("Vitesse de variation (Δ/s)");
  gui.set_ctrl(true);  // Ctrl+click opens the number field
  testing::click_at(gui, ImVec2(slider.min_x + 20.0f, testing::centre_of(slider).y), body());
  gui.set_ctrl(false);
  gui.type_text("10");
  frame();
  // The typed 10 is clamped to the upper bound 5 of horizontal_speed.
  EXPECT_EQ(app.settings.horizontal_speed, 5.0f);
}

TEST_F(MenuScreenTest, DraggingARailToItsEndsReachesTheBounds) {
  frame();
  const platform::Rect rail = *gui.widget("Vitesse de variation verticale (Δ/s)");
  const float y = testing::centre_of(rail).y;
  gui.move_mouse(rail.min_x + 20.0f, y);
  frame();
  gui.set_mouse_down(true);
  frame();
  // Dragging well past each end of the rail must give its bounds, 0.2 and 3.0.
  gui.move_mouse(-50.0f, y);
  frame();
  EXPECT_EQ(app.settings.vertical_speed, 0.2f);
  gui.move_mouse(2000.0f, y);
  frame();
  EXPECT_EQ(app.settings.vertical_speed, 3.0f);
  gui.set_mouse_down(false);
  frame();
}

TEST_F(MenuScreenTest, RangeRowsShowSignedBoundsBesideTheirRails) {
  // A negative zero must still be shown as "+0.0".
  app.settings.rotation_max = -0.0f;
  frame();
  std::vector<std::string> labels;
  for (const LoggedWidget& w : gui.widgets()) {
    // Picks the bound labels: a sign, digits, a point and one digit.
    if (std::regex_match(w.label, std::regex(R"([+-][0-9]+\.[0-9])"))) {
      EXPECT_EQ(w.rect.width(), RANGE_LABEL_WIDTH) << w.label;
      labels.push_back(w.label);
    }
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"-10.0", "+20.0", "-1.0", "+1.0", "-0.5", "+0.0"}));
  // Label, rail, rail, label: the two rails meet as one scale with zero in the middle.
  const platform::Rect low = *gui.widget("-10.0");
  const platform::Rect high = *gui.widget("+20.0");
  const float gap = ImGui::GetStyle().ItemSpacing.x;
  // Between the low and high labels lie two rails and three item spacings.
  EXPECT_FLOAT_EQ(high.min_x - low.max_x, 2.0f * RANGE_SLIDER_WIDTH + 3.0f * gap);
  const platform::Rect divergence = *gui.widget(kDivergencePreset);
  EXPECT_FLOAT_EQ(divergence.min_x - high.max_x, gap + 20.0f);
  EXPECT_FLOAT_EQ(gui.widget(kConvergencePreset)->min_x - divergence.max_x, gap + 10.0f);
}

TEST_F(MenuScreenTest, OnlyTheOppositeRotationBoxHasAHoverText) {
  frame();
  const std::vector<LoggedWidget> widgets = gui.widgets();
  ASSERT_FALSE(widgets.empty());
  for (const LoggedWidget& w : widgets) {
    // Two frames let a hover text appear; the harness tooltip window "##Tooltip_00" must be active
    // only over the opposite-rotation box.
    gui.move_mouse(testing::centre_of(w.rect).x, testing::centre_of(w.rect).y);
    frame();
    frame();
    ImGuiWindow* tooltip = ImGui::FindWindowByName("##Tooltip_00");
    const bool shown = tooltip != nullptr && tooltip->Active;
    EXPECT_EQ(shown, w.label == kOppositeRotationLabel) << w.label;
  }
}

// Monitor heights seen on successive menu frames, and the square size after each.
struct SquareCase {
  const char* name;
  std::vector<std::optional<float>> monitor_heights;
  std::vector<float> sizes;
};

TEST_F(MenuScreenTest, TheSquareSizeStartsAtTheMonitorHeightOnceThenStaysWithinIt) {
  // The first frame takes the known monitor height, raised to at least 400, or 1080 when unknown;
  // later frames lower the size to a smaller monitor but never raise it again, as 700 stays 700
  // back on 1440.
  const SquareCase cases[] = {
      {"monitor 1080", {1080.0f, 1080.0f}, {1080.0f, 1080.0f}},
      {"monitor under 400", {300.0f}, {400.0f}},
      {"unknown, then 900", {std::nullopt, 900.0f}, {1080.0f, 900.0f}},
      {"unknown, then 1440", {std::nullopt, 1440.0f}, {1080.0f, 1080.0f}},
      {"shorter monitor, then back", {1440.0f, 700.0f, 1440.0f}, {1440.0f, 700.0f, 700.0f}},
  };
  for (const SquareCase& c : cases) {
    SCOPED_TRACE(c.name);
    app.settings = Settings{};
    app.square_size_initialised = false;
    for (std::size_t i = 0; i < c.monitor_heights.size(); ++i) {
      const std::optional<float> height = c.monitor_heights[i];
      // A monitor 1920 px wide of the given height, or none when the height is unknown.
      gui.set_monitor(height ? std::optional(platform::Vec2{1920.0f, *height}) : std::nullopt);
      frame();
      EXPECT_EQ(app.settings.square_size, c.sizes[i]) << "frame " << i;
      EXPECT_TRUE(app.square_size_initialised);
    }
  }
}

TEST_F(MenuScreenTest, ThePractitionersSquareSizeStandsWithinTheLimit) {
  gui.set_monitor(platform::Vec2{1920.0f, 1080.0f});
  frame();
  for (const auto& [set, kept] :
       {std::pair{700.0f, 700.0f}, std::pair{100.0f, 400.0f}, std::pair{5000.0f, 1080.0f}}) {
    app.settings.square_size = set;
    frame();
    EXPECT_EQ(app.settings.square_size, kept) << set;
  }
}

}  // namespace
}  // namespace quorvane::screens
