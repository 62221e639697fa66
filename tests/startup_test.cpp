#include <gtest/gtest.h>

#include <imgui.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "engine/assets.hpp"
#include "engine/startup.hpp"
#include "screens/fonts.hpp"

namespace quorvane::engine {
namespace {

// A start-up whose gamepad, trophy and font can each be broken, and whose update check is inert.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gui_ = ImGui::CreateContext();
    inputs = default_startup_inputs();
    inputs.update_check = [](online::UpdateSender sender) { sender.release(); };
    inputs.open_gamepad = []() -> std::variant<std::unique_ptr<platform::GamepadService>, std::string> {
      return std::string("pas de manette");
    };
  }
  void TearDown() override { ImGui::DestroyContext(gui_); }

  std::string start_and_capture_stderr() {
    ::testing::internal::CaptureStderr();
    app = create_app(ImGui::GetIO(), inputs);
    return ::testing::internal::GetCapturedStderr();
  }

  ImGuiContext* gui_ = nullptr;
  StartupInputs inputs;
  std::unique_ptr<App> app;
};

TEST_F(StartupTest, TheTitleNamesVersionBuildDateAndAuthor) {
  EXPECT_EQ(application_name(), "Quorvane v0.18.0 — build 2026-09-24 — les auteurs de Quorvane");
}

TEST_F(StartupTest, EveryOptionalFacilityDegradesWithItsOwnLine) {
  const std::uint8_t not_a_png[] = {'n', 'o', 'p', 'e'};
  inputs.trophy = not_a_png;
  inputs.bold_font_path = "/nonexistent/segoeuib.ttf";
  const std::string err = start_and_capture_stderr();
  EXPECT_NE(err.find("manette désactivée : impossible d'initialiser le backend (pas de manette)\n"), std::string::npos)
      << err;
  EXPECT_NE(err.find("trophées désactivés : image illisible ("), std::string::npos) << err;
  EXPECT_NE(err.find("titres en gras désactivés : /nonexistent/segoeuib.ttf illisible (No such file or directory)\n"),
            std::string::npos)
      << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 3);
  EXPECT_FALSE(app->gamepad);
  EXPECT_FALSE(app->trophy_image.has_value());
  EXPECT_FALSE(app->bold_titles);
  EXPECT_EQ(screens::find_font(screens::FontFamily::TitreGras, 16.0f), nullptr);
  EXPECT_NE(screens::find_font(screens::FontFamily::Proportional, 16.0f), nullptr);
}

TEST_F(StartupTest, ANormalStartFillsTheAppWithItsStartValues) {
  inputs.bold_font_path = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  const std::string err = start_and_capture_stderr();
  EXPECT_EQ(err, "manette désactivée : impossible d'initialiser le backend (pas de manette)\n");
  EXPECT_TRUE(app->bold_titles);
  EXPECT_NE(screens::find_font(screens::FontFamily::TitreGras, 16.0f), nullptr);
  ASSERT_TRUE(app->trophy_image.has_value());
  EXPECT_EQ(app->trophy_image->width, 64u);
  EXPECT_EQ(app->trophy_image->height, 64u);
  EXPECT_TRUE(app->update_receiver.has_value());
  EXPECT_FALSE(app->update_info.has_value());
  EXPECT_EQ(app->screen, Screen::Menu);
  EXPECT_FALSE(app->playing.has_value());
  for (const DecodedSound& sound : app->sound_bank.sounds) EXPECT_NE(sound.samples, nullptr);
}

TEST_F(StartupTest, AFontFileThatIsNoFontLeavesTheTitlesPlain) {
  const std::string path = ::testing::TempDir() + "/not_a_font.ttf";
  {
    std::ofstream out(path, std::ios::binary);
    out << std::string(4096, '\x5a');
  }
  inputs.bold_font_path = path;
  const std::string err = start_and_capture_stderr();
  EXPECT_NE(err.find("titres en gras désactivés : " + path + " illisible (police TrueType invalide)\n"),
            std::string::npos)
      << err;
  EXPECT_FALSE(app->bold_titles);
  EXPECT_NE(screens::find_font(screens::FontFamily::Proportional, 14.0f), nullptr);
}

TEST_F(StartupTest, TheUpdateCheckRunsOnItsOwnThreadWithTheSendingEnd) {
  std::atomic<bool> ran = false;
  inputs.update_check = [&ran](online::UpdateSender sender) {
    sender.send(online::UpdateInfo{"9.9.9", "https://example.invalid/"});
    ran = true;
  };
  start_and_capture_stderr();
  for (int i = 0; i < 400 && !ran; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(ran);
  auto first = app->update_receiver->try_receive();
  ASSERT_TRUE(std::holds_alternative<online::UpdateInfo>(first));
  EXPECT_EQ(std::get<online::UpdateInfo>(first).new_version, "9.9.9");
}

TEST(StartupDeathTest, ABrokenIconStops) {
  const std::uint8_t broken[] = {0, 0, 1, 0, 1, 0};
  EXPECT_DEATH(decode_window_icon(broken), "l'icône embarquée doit être un fichier image valide");
}

TEST(StartupAssetsTest, TheEmbeddedIconDecodesToItsWindowIconImage) {
  const platform::RgbaImage icon = decode_window_icon(asset_bytes(Asset::Icon));
  EXPECT_EQ(icon.width, 64u);
  EXPECT_EQ(icon.height, 64u);
}

}  // namespace
}  // namespace quorvane::engine
