/*
 * Drives the update notice through the GUI harness and checks what it draws and what commands it
 * returns. Each test announces an update by setting app.update_info, runs frames over the menu,
 * and then looks at the frame's commands, at the top-most ImGui modal and its draw list, or at
 * harness widgets found by their text. The cases cover the download button for each kind of
 * address, dismissal attempts, the backdrop, the wording, the fixed content width with wrapping,
 * and centring after the display is resized.
 */
#include "screens/update_notice.hpp"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/unicode_text.hpp"
#include "screens/style.hpp"
#include "support/gui_harness.hpp"
#include "support/screen_fixture.hpp"

namespace quorvane::screens {
namespace {

using platform::Command;

// The notice as the frame loop shows it, over the menu.
class UpdateNoticeTest : public testing::ScreenTest {
 protected:
  // Overwrites any earlier announcement, so a second call in one test shows the new version from
  // the next frames on.
  void announce(std::string version, std::string url) { app.update_info = online::UpdateInfo{version, url}; }
  // Yields nullptr when the top-most modal is some other popup, so only the notice itself counts
  // as shown.
  ImGuiWindow* modal() const {
    ImGuiWindow* window = ImGui::GetTopMostPopupModal();
    return window != nullptr && std::string(window->Name) == kUpdateNoticeId ? window : nullptr;
  }
};

TEST_F(UpdateNoticeTest, TheButtonOpensAWebAddressThenClosesTheWindowInTheSameFrame) {
  // Only http and https addresses yield OpenUrl ahead of CloseWindow; any other scheme, and the
  // empty string, yield CloseWindow alone.
  const std::pair<const char*, std::vector<Command>> cases[] = {
      {"https://quorvane.invalid/telecharger",
       {platform::OpenUrl{"https://quorvane.invalid/telecharger"}, platform::CloseWindow{}}},
      {"http://quorvane.invalid/v0.19",
       {platform::OpenUrl{"http://quorvane.invalid/v0.19"}, platform::CloseWindow{}}},
      {"file:///etc/passwd", {platform::CloseWindow{}}},
      {"javascript:alert(1)", {platform::CloseWindow{}}},
      {"", {platform::CloseWindow{}}},
  };
  for (const auto& [url, expected] : cases) {
    SCOPED_TRACE(url);
    announce("0.19.0", url);
    frame();  // the modal sizes itself on its first frame
    frame();
    // The pointer moves a frame before the press, so the button is already hovered when the button
    // goes down.
    gui.move_mouse(testing::centre_of(*gui.widget("Télécharger et quitter")).x,
                   testing::centre_of(*gui.widget("Télécharger et quitter")).y);
    frame();
    gui.set_mouse_down(true);
    // A press alone must not close the window: the action comes on release.
    EXPECT_TRUE(testing::commands_of<platform::CloseWindow>(frame()).empty());
    gui.set_mouse_down(false);
    std::vector<Command> release = frame();
    // Move and repaint commands may come with any frame, so they are dropped before the exact
    // sequence is compared.
    std::erase_if(release, [](const Command& c) {
      return std::holds_alternative<platform::MoveWindow>(c) ||
             std::holds_alternative<platform::RepaintAfter>(c);
    });
    EXPECT_EQ(release, expected);
    ASSERT_TRUE(app.update_info.has_value());  // drawn again in any frame before the window goes
  }
}

TEST_F(UpdateNoticeTest, EscapeAndClicksOutsideChangeNothing) {
  announce("0.19.0", "https://quorvane.invalid/");
  frame();
  gui.press_key(platform::Key::Escape);
  std::vector<Command> commands = frame();
  // Commands of the Escape frame and of a click at (20, 20), outside the notice, are pooled;
  // neither may close the window or open an address.
  const std::vector<Command> outside = testing::click_at(gui, ImVec2(20.0f, 20.0f), body());
  commands.insert(commands.end(), outside.begin(), outside.end());
  EXPECT_TRUE(testing::commands_of<platform::CloseWindow>(commands).empty());
  EXPECT_TRUE(testing::commands_of<platform::OpenUrl>(commands).empty());
  EXPECT_NE(modal(), nullptr);
  EXPECT_EQ(app.screen, engine::Screen::Menu);  // "À propos" lies under the backdrop
}

TEST_F(UpdateNoticeTest, TheBackdropIsTranslucentBlackOverTheWholeWindowAndShowsWithoutInput) {
  announce("0.19.0", "https://quorvane.invalid/");
  // Frames keep coming by themselves until the notice stands complete.
  int frames = 0;
  while (!testing::commands_of<platform::RepaintAfter>(frame()).empty()) ASSERT_LT(++frames, 100);
  ASSERT_NE(modal(), nullptr);
  EXPECT_TRUE(modal()->WasActive && !modal()->Hidden);
  bool covered = false;
  const ImDrawList& list = *modal()->DrawList;
  // The backdrop counts as covering the window when a vertex of colour black with alpha 100 lies
  // at the far corner (1000, 860).
  for (const ImDrawVert& v : list.VtxBuffer) {
    if (v.col == IM_COL32(0, 0, 0, 100) && v.pos.x == 1000.0f && v.pos.y == 860.0f) covered = true;
  }
  EXPECT_TRUE(covered);
}

TEST_F(UpdateNoticeTest, TheVersionIsShownAsReceived) {
  // The version is inserted untouched, so " 0.19.0 " gives two spaces on each side of it.
  EXPECT_EQ(
      update_notice_text(" 0.19.0 "),
      "Quorvane  0.19.0  est disponible — vous utilisez la version 0.18.0.\n\nCette mise à jour est "
      "nécessaire "
      "pour continuer : le téléchargement ferme l'application, relancez-la une fois la nouvelle version "
      "installée.");
}

TEST_F(UpdateNoticeTest, TextsHoldingANulAreDrawnWhole) {
  // Explicit lengths (8 and 29) keep the NUL and the bytes after it; building from a plain C
  // string would stop at the NUL.
  const std::string version("0.19.0.\0", 8);
  announce(version, std::string("https://quorvane.invalid/dl\0x", 29));
  frame();
  frame();
  ASSERT_NE(modal(), nullptr);
  const std::string drawn = testing::drawn_text(*modal()->DrawList);
  // Every word of the heading, the label and the button, in order.
  std::string words = "Mise à jour disponible " + update_notice_text(version) + " Télécharger et quitter";
  // NULs become spaces so the expected text splits into words there; each word must then be drawn
  // after the end of the one before it.
  std::replace(words.begin(), words.end(), '\0', ' ');
  std::size_t from = 0;
  for (const std::string_view word : platform::split_at_white_space(words)) {
    const std::size_t at = drawn.find(word, from);
    ASSERT_NE(at, std::string::npos) << "\"" << word << "\" is not drawn after " << drawn.substr(0, from);
    from = at + word.size();
  }
}

TEST_F(UpdateNoticeTest, TheContentIsExactlyFourHundredTwentyPointsWideAndLongVersionsWrap) {
  announce("0.19.0", "https://quorvane.invalid/");
  frame();
  frame();
  ASSERT_NE(modal(), nullptr);
  EXPECT_FLOAT_EQ(modal()->ContentSize.x, UPDATE_MODAL_WIDTH);
  const float short_height = gui.widget(update_notice_text("0.19.0"))->height();

  // 120 nines cannot fit on one line: the label must wrap, staying within the modal width while
  // growing taller than the short version's.
  const std::string long_version(120, '9');
  announce(long_version, "https://quorvane.invalid/");
  frame();
  frame();
  const platform::Rect label = *gui.widget(update_notice_text(long_version));
  EXPECT_LE(label.width(), UPDATE_MODAL_WIDTH);
  EXPECT_GT(label.height(), short_height);
  EXPECT_FLOAT_EQ(modal()->ContentSize.x, UPDATE_MODAL_WIDTH);
}

// Content areas: the one of the frame in which the notice opens, then the one of every later frame.
struct PlacementCase {
  const char* name;
  platform::Vec2 opened_in;
  platform::Vec2 then;
};

// Lets gtest print a failing case by its name.
void PrintTo(const PlacementCase& c, std::ostream* out) {
  *out << c.name;
}

class UpdateNoticePlacementTest : public UpdateNoticeTest,
                                  public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(UpdateNoticePlacementTest, TheNoticeStandsWholeAndCentredInTheCurrentContentArea) {
  const PlacementCase& c = GetParam();
  announce("0.19.0", "https://quorvane.invalid/");
  gui.set_display_size(c.opened_in.x, c.opened_in.y);
  frame();
  gui.set_display_size(c.then.x, c.then.y);
  // Every one of the three frames after the resize is checked, the first included, so no frame may
  // show the notice hidden, off centre or at another width.
  for (int i = 0; i < 3; ++i) {
    frame();
    ASSERT_NE(modal(), nullptr);
    ASSERT_FALSE(modal()->Hidden) << "frame " << i;
    EXPECT_TRUE(testing::centred_within(testing::rect_of(*modal()), gui.ctx.input.content_rect));
    EXPECT_FLOAT_EQ(modal()->ContentSize.x, UPDATE_MODAL_WIDTH);
  }
}

// Each case's name becomes its test name, so names keep to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Sizes, UpdateNoticePlacementTest,
    ::testing::Values(PlacementCase{"opened_1920x1080_then_1000x860", {1920.0f, 1080.0f}, {1000.0f, 860.0f}},
                      PlacementCase{"opened_1000x860_then_1920x1080", {1000.0f, 860.0f}, {1920.0f, 1080.0f}},
                      PlacementCase{"opened_1000x860_then_640x480", {1000.0f, 860.0f}, {640.0f, 480.0f}}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvane::screens
