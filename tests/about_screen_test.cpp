#include "screens/about_screen.hpp"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "build_settings.hpp"
#include "engine/app.hpp"
#include "engine/frame_loop.hpp"
#include "screens/section_title.hpp"
#include "support/gui_harness.hpp"

namespace quorvane::screens {
namespace {

using testing::commands_of;

// The about page as the window shows it: through the frame loop, inside its panel.
class AboutScreenTest : public ::testing::Test {
 protected:
  AboutScreenTest() { app.screen = engine::Screen::About; }

  testing::FrameBody body() {
    return [this](platform::Context& ctx) { engine::update(app, ctx); };
  }
  std::vector<platform::Command> frame() { return gui.frame(body()); }
  std::vector<platform::Command> click(const std::string& label) {
    return testing::click_widget(gui, label, body());
  }

  ImGuiWindow* scroll_area() const {
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      if (std::string(window->Name).find("##about_scroll") != std::string::npos) return window;
    }
    return nullptr;
  }

  testing::GuiHarness gui;
  engine::App app;
};

TEST_F(AboutScreenTest, TheConsentBoxStartsTickedAndEachClickTogglesIt) {
  EXPECT_TRUE(app.usage_stats_consent);
  click("Statistiques d'usage");
  EXPECT_FALSE(app.usage_stats_consent);
  click("Statistiques d'usage");
  EXPECT_TRUE(app.usage_stats_consent);
  EXPECT_EQ(app.screen, engine::Screen::About);
}

TEST_F(AboutScreenTest, EachClickOnTheDonationButtonOpensThePageOnce) {
  const std::string label = std::string("☕ ") + build::donation_service_name;
  std::vector<platform::Command> commands = click(label);
  const std::vector<platform::Command> again = click(label);
  commands.insert(commands.end(), again.begin(), again.end());
  EXPECT_EQ(commands_of<platform::OpenUrl>(commands),
            (std::vector<platform::OpenUrl>{{build::donation_url}, {build::donation_url}}));
  EXPECT_EQ(app.screen, engine::Screen::About);
}

TEST_F(AboutScreenTest, SectionsStandInASixHundredPointColumnCentredInThePage) {
  frame();
  EXPECT_TRUE(gui.widget(std::string("Version 0.18.0 — build 2026-09-24 — ") + build::author_credit).has_value());
  const platform::Rect grid = *gui.widget("about_controls_grid");
  const platform::Rect retour = *gui.widget("Retour");
  EXPECT_FLOAT_EQ(retour.width(), 160.0f);
  EXPECT_FLOAT_EQ(retour.height(), 40.0f);
  // Keys as wide as the widest key; descriptions wrap at 420 points; 20 points between them.
  float widest_key = 0.0f;
  for (const ControlHelp& row : CONTROLS_HELP)
    widest_key = std::max(widest_key, ImGui::CalcTextSize(row.key).x);
  EXPECT_FLOAT_EQ(grid.width(), widest_key + CONTROLS_GRID_SPACING.x + CONTROLS_GRID_MAX_COLUMN_WIDTH);
  EXPECT_LE(grid.width(), ABOUT_COLUMN_WIDTH);
  // The first description does not fit 420 points and takes several lines.
  EXPECT_GT(grid.height(), 7.0f * (ImGui::GetFrameHeight() + CONTROLS_GRID_SPACING.y) + ImGui::GetFontSize());
  const float centre = testing::centre_of(retour).x;
  EXPECT_NEAR(testing::centre_of(grid).x, centre, 0.5f);
  EXPECT_NEAR(testing::centre_of(*gui.widget("Statistiques d'usage")).x, centre, 0.5f);
}

TEST_F(AboutScreenTest, ALowWindowScrollsVerticallyNeverSideways) {
  gui.set_display_size(1000.0f, 400.0f);
  frame();
  frame();
  ImGuiWindow* area = scroll_area();
  ASSERT_NE(area, nullptr);
  EXPECT_GT(area->ScrollMax.y, 0.0f);
  EXPECT_EQ(area->ScrollMax.x, 0.0f);
  // The trailing space belongs to the page: scrolled to the end, it stands below "Retour".
  ImGui::SetScrollY(area, area->ScrollMax.y);
  frame();
  const platform::Rect retour = *gui.widget("Retour");
  EXPECT_NEAR(area->InnerRect.Max.y - retour.max_y, 20.0f, 0.5f);
}

TEST(SectionTitleTest, IsStrongAndNamesTheBoldFamilyOnlyWhenAsked) {
  testing::GuiHarness gui;
  const StyledText plain = section_title("RGPD", false);
  const StyledText bold = section_title("RGPD", true);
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
  testing::GuiHarness gui(1000.0f, 860.0f, false);
  StyledText title = section_title("Objectif", true);
  title.size = ABOUT_TITLE_SIZE;
  EXPECT_EQ(font_of(title), find_font(FontFamily::Proportional, ABOUT_TITLE_SIZE));
}

}  // namespace
}  // namespace quorvane::screens
