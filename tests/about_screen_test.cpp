/*
 * Drives the About screen through the fixture's frames and clicks. The tests check that the
 * consent box toggles, that the donation button sends one OpenUrl per click, that the sections
 * share one centre, and that the page scrolls only vertically whatever input pushes it sideways.
 * The sideways test runs over three window widths and three inputs, nine cases in all. The
 * section-title tests check which font a title resolves to, with and without the bold font loaded.
 */
#include "screens/about_screen.hpp"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <string>
#include <tuple>
#include <vector>

#include "build_settings.hpp"
#include "screens/section_title.hpp"
#include "support/gui_harness.hpp"
#include "support/screen_fixture.hpp"

namespace quorvane::screens {
namespace {

using testing::commands_of;

class AboutScreenTest : public testing::ScreenTest {
 protected:
  // Every test here starts on the About screen.
  AboutScreenTest() { app.screen = engine::Screen::About; }

  // Matched by substring because the window's full name holds more than the "##about_scroll" id;
  // null when no such window exists yet.
  ImGuiWindow* scroll_area() const {
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      if (std::string(window->Name).find("##about_scroll") != std::string::npos) return window;
    }
    return nullptr;
  }
};

TEST_F(AboutScreenTest, TheConsentBoxStartsTickedAndEachClickTogglesIt) {
  EXPECT_TRUE(app.usage_stats_consent);
  click("Statistiques d'usage");
  EXPECT_FALSE(app.usage_stats_consent);
  click("Statistiques d'usage");
  EXPECT_TRUE(app.usage_stats_consent);
  // Toggling the box leaves the player on this page.
  EXPECT_EQ(app.screen, engine::Screen::About);
}

TEST_F(AboutScreenTest, EachClickOnTheDonationButtonOpensThePageOnce) {
  const std::string label = std::string("☕ ") + build::donation_service_name;
  // The two clicks' commands are collected apart and joined, so exactly two OpenUrl commands means
  // one per click, none lost or doubled.
  std::vector<platform::Command> commands = click(label);
  const std::vector<platform::Command> again = click(label);
  commands.insert(commands.end(), again.begin(), again.end());
  EXPECT_EQ(commands_of<platform::OpenUrl>(commands),
            (std::vector<platform::OpenUrl>{{build::donation_url}, {build::donation_url}}));
  EXPECT_EQ(app.screen, engine::Screen::About);
}

TEST_F(AboutScreenTest, SectionsStandInASixHundredPointColumnCentredInThePage) {
  // One frame draws the page, so that its widgets can be looked up.
  frame();
  EXPECT_TRUE(
      gui.widget(std::string("Version 0.18.0 — build 2026-09-24 — ") + build::author_credit).has_value());
  const platform::Rect grid = *gui.widget("about_controls_grid");
  const platform::Rect retour = *gui.widget("Retour");
  EXPECT_FLOAT_EQ(retour.width(), 160.0f);
  EXPECT_FLOAT_EQ(retour.height(), 40.0f);
  // Keys as wide as the widest key; descriptions wrap at 420 points; 20 points between them.
  float widest_key = 0.0f;
  for (const ControlHelp& row : CONTROLS_HELP)
    widest_key = std::max(widest_key, ImGui::CalcTextSize(row.key).x);
  // Equality holds only when at least one description is long enough to fill the whole description
  // column.
  EXPECT_FLOAT_EQ(grid.width(), widest_key + CONTROLS_GRID_SPACING.x + CONTROLS_GRID_MAX_COLUMN_WIDTH);
  EXPECT_LE(grid.width(), ABOUT_COLUMN_WIDTH);
  // The first description does not fit 420 points and takes several lines.
  EXPECT_GT(grid.height(), 7.0f * (ImGui::GetFrameHeight() + CONTROLS_GRID_SPACING.y) + ImGui::GetFontSize());
  // The button's centre is the reference that the grid and the consent box must share.
  const float centre = testing::centre_of(retour).x;
  EXPECT_NEAR(testing::centre_of(grid).x, centre, 0.5f);
  EXPECT_NEAR(testing::centre_of(*gui.widget("Statistiques d'usage")).x, centre, 0.5f);
}

TEST_F(AboutScreenTest, ALowWindowScrollsVerticallyNeverSideways) {
  gui.set_display_size(1000.0f, 400.0f);
  frame();
  // The second frame is needed because the scroll range comes from how far the content reached in
  // the frame before.
  frame();
  ImGuiWindow* area = scroll_area();
  ASSERT_NE(area, nullptr);
  EXPECT_GT(area->ScrollMax.y, 0.0f);
  // Exactly zero: no sideways range at all, not merely a small one.
  EXPECT_EQ(area->ScrollMax.x, 0.0f);
  // The trailing space belongs to the page: scrolled to the end, it stands below "Retour".
  ImGui::SetScrollY(area, area->ScrollMax.y);
  frame();
  const platform::Rect retour = *gui.widget("Retour");
  // InnerRect excludes the scrollbars, so the gap is measured inside the visible area.
  EXPECT_NEAR(area->InnerRect.Max.y - retour.max_y, 20.0f, 0.5f);
}

// Whatever tries to move the page sideways, at a width the column fits and at widths it overflows.
enum class SidewaysInput { HorizontalWheel, ShiftWheel, KeyboardDown };

// Used both for gtest's printing of a parameter and for the case names; the fallback covers a
// value outside the enum.
const char* input_name(SidewaysInput input) {
  switch (input) {
    case SidewaysInput::HorizontalWheel:
      return "horizontal_wheel";
    case SidewaysInput::ShiftWheel:
      return "shift_wheel";
    case SidewaysInput::KeyboardDown:
      return "keyboard_down";
  }
  return "?";
}

// gtest finds PrintTo by argument-dependent lookup in the enum's namespace, so failures print the
// input's name instead of a number.
void PrintTo(SidewaysInput input, std::ostream* out) {
  *out << input_name(input);
}

using SidewaysCase = std::tuple<float, SidewaysInput>;  // window width, input

std::string sideways_case_name(const ::testing::TestParamInfo<SidewaysCase>& info) {
  const auto [width, input] = info.param;
  // Width 600 with ShiftWheel gives "width_600_shift_wheel"; the cast drops the fraction, since
  // gtest names may hold only letters, digits and underscores.
  return "width_" + std::to_string(static_cast<int>(width)) + "_" + input_name(input);
}

class AboutScreenSidewaysTest : public AboutScreenTest, public ::testing::WithParamInterface<SidewaysCase> {};

TEST_P(AboutScreenSidewaysTest, ThePageStaysAtItsLeftEdge) {
  ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;  // as the window has it
  const auto [width, input] = GetParam();
  gui.set_display_size(width, 860.0f);
  // The mouse rests over the middle of the page so that wheel turns go to the window under it.
  gui.move_mouse(width * 0.5f, 430.0f);
  frame();
  frame();
  const float retour_x = gui.widget("Retour")->min_x;
  // Thirty repeats, each checked as soon as it is done, so a drift is caught at its first step;
  // Shift is held only during the frame of its wheel turn.
  for (int i = 0; i < 30; ++i) {
    switch (input) {
      case SidewaysInput::HorizontalWheel:
        gui.turn_wheel(0.0f, -1.0f);
        break;
      case SidewaysInput::ShiftWheel:
        gui.set_shift(true);
        gui.turn_wheel(-1.0f);
        break;
      case SidewaysInput::KeyboardDown:
        // The down arrow moves the keyboard focus, and the toolkit scrolls to keep the focused
        // item in view.
        gui.press_gui_key(ImGuiKey_DownArrow);
        break;
    }
    frame();
    gui.set_shift(false);
    frame();
    ASSERT_NE(scroll_area(), nullptr);
    ASSERT_EQ(scroll_area()->Scroll.x, 0.0f) << "after " << i + 1 << " turns or presses";
    // The button must stay put as well, not only the scroll value.
    ASSERT_EQ(gui.widget("Retour")->min_x, retour_x);
  }
  // The same page still scrolls downwards under the plain wheel.
  gui.turn_wheel(-3.0f);
  frame();
  EXPECT_GT(scroll_area()->Scroll.y, 0.0f);
  EXPECT_EQ(scroll_area()->Scroll.x, 0.0f);
}

// Three widths times three inputs gives nine cases.
INSTANTIATE_TEST_SUITE_P(Widths, AboutScreenSidewaysTest,
                         ::testing::Combine(::testing::Values(1000.0f, 600.0f, 400.0f),
                                            ::testing::Values(SidewaysInput::HorizontalWheel,
                                                              SidewaysInput::ShiftWheel,
                                                              SidewaysInput::KeyboardDown)),
                         sideways_case_name);

TEST(SectionTitleTest, IsStrongAndNamesTheBoldFamilyOnlyWhenAsked) {
  // The harness comes first so that a toolkit context with its fonts exists before any font is
  // looked up.
  testing::GuiHarness gui;
  const StyledText plain = section_title("RGPD", false);
  const StyledText bold = section_title("RGPD", true);
  // Both kinds are strong and neither sets a size; only the family follows the flag, so the size
  // is set by the caller below.
  EXPECT_TRUE(plain.strong);
  EXPECT_TRUE(bold.strong);
  EXPECT_FALSE(plain.family.has_value());
  EXPECT_EQ(bold.family, FontFamily::TitreGras);
  EXPECT_FALSE(plain.size.has_value());
  // The about page's titles at 16, in either family.
  for (bool with_bold : {false, true}) {
    StyledText title = section_title("Objectif", with_bold);
    title.size = ABOUT_TITLE_SIZE;
    EXPECT_EQ(font_of(title),
              find_font(with_bold ? FontFamily::TitreGras : FontFamily::Proportional, ABOUT_TITLE_SIZE));
  }
}

TEST(SectionTitleTest, WithoutTheBoldFontTitlesFallBackToTheDefaultFamily) {
  // The third argument false builds the harness without the bold font.
  testing::GuiHarness gui(1000.0f, 860.0f, false);
  StyledText title = section_title("Objectif", true);
  title.size = ABOUT_TITLE_SIZE;
  // A title asking for bold then resolves to the proportional family at the same size.
  EXPECT_EQ(font_of(title), find_font(FontFamily::Proportional, ABOUT_TITLE_SIZE));
}

}  // namespace
}  // namespace quorvane::screens
