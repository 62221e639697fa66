/*
 * Drives frames::update through GuiHarness, which runs one ImGui frame around a callback and
 * returns the platform commands the frame issued. FrameLoopTest keeps one App across frames. Each
 * test sets App fields or presses keys, calls frame(), and then inspects the App, the command list
 * and the harness's texture store. frame() also records whether the update notice popup was open
 * during that frame. ChannelTest checks the update channel on its own, and the last tests cover
 * extent_to_pixels and the fatal check on a missing playing state.
 */
#include "frames/frame_loop.hpp"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>

#include "engine/app.hpp"
#include "engine/assets.hpp"
#include "engine/game_start.hpp"
#include "platform/audio_output.hpp"
#include "platform/mixer.hpp"
#include "screens/update_notice.hpp"
#include "support/gui_harness.hpp"

namespace quorvane::frames {
namespace {

using namespace engine;
using platform::Command;
using screens::kUpdateNoticeId;
using testing::commands_of;

class FrameLoopTest : public ::testing::Test {
 protected:
  testing::GuiHarness gui;
  App app;
  bool notice_open = false;
  std::vector<Command> frame() {
    return gui.frame([this](platform::Context& ctx) {
      update(app, ctx);
      // Read inside the frame, because popup state belongs to the frame being built.
      notice_open = ImGui::IsPopupOpen(kUpdateNoticeId);
    });
  }
  void start(bool train) {
    // start_game gets an empty statistics body and a frame of its own, so the game exists before
    // the next frame() call.
    gui.frame([this, train](platform::Context& ctx) { start_game(app, ctx, train, [] {}); });
  }
};

TEST_F(FrameLoopTest, PollsTheChannelEvery250msUntilItCloses) {
  auto [sender, receiver] = online::make_update_channel();
  app.update_receiver.emplace(std::move(receiver));
  // While the receiver is waiting, each frame asks for a repaint in 0.25 s, so the channel keeps
  // being polled even with no input.
  EXPECT_EQ(commands_of<platform::RepaintAfter>(frame()), (std::vector<platform::RepaintAfter>{{0.25}}));
  // Releasing the sender closes the channel. The next frame then drops the receiver, stops asking
  // for repaints and stores no info.
  sender.release();
  EXPECT_TRUE(commands_of<platform::RepaintAfter>(frame()).empty());
  EXPECT_FALSE(app.update_receiver.has_value());
  EXPECT_FALSE(app.update_info.has_value());
}

TEST_F(FrameLoopTest, AMessageIsStoredAndTheReceiverDropped) {
  auto [sender, receiver] = online::make_update_channel();
  app.update_receiver.emplace(std::move(receiver));
  // A message sent before the frame is stored in update_info, and the receiver is dropped in that
  // same frame.
  sender.send(online::UpdateInfo{"0.19.0", "https://example.invalid/"});
  frame();
  ASSERT_TRUE(app.update_info.has_value());
  EXPECT_EQ(app.update_info->new_version, "0.19.0");
  EXPECT_FALSE(app.update_receiver.has_value());
}

TEST(ChannelTest, AMessageBeforeTheReleaseComesFirstThenTheClosedState) {
  auto [sender, receiver] = online::make_update_channel();
  EXPECT_TRUE(std::holds_alternative<online::ChannelEmpty>(receiver.try_receive()));
  // send returns empty when the message was taken in. A message sent before release still arrives
  // before ChannelClosed.
  EXPECT_FALSE(sender.send(online::UpdateInfo{"1", "u"}).has_value());
  sender.release();
  EXPECT_TRUE(std::holds_alternative<online::UpdateInfo>(receiver.try_receive()));
  EXPECT_TRUE(std::holds_alternative<online::ChannelClosed>(receiver.try_receive()));
}

TEST(ChannelTest, ASendAfterTheReceiverIsGoneHandsTheMessageBack) {
  auto [sender, receiver] = online::make_update_channel();
  { online::UpdateReceiver gone = std::move(receiver); }
  const std::optional<online::UpdateInfo> back = sender.send(online::UpdateInfo{"2", "v"});
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->new_version, "2");
}

TEST_F(FrameLoopTest, CentresTheWindowOnceWhenTheMonitorIsKnown) {
  // Centring waits for a real monitor size. No monitor, or a 1 × 1 one, gives no move and leaves
  // window_centred false.
  gui.set_monitor(std::nullopt);
  EXPECT_TRUE(commands_of<platform::MoveWindow>(frame()).empty());
  gui.set_monitor(platform::Vec2{1.0f, 1.0f});
  EXPECT_TRUE(commands_of<platform::MoveWindow>(frame()).empty());
  EXPECT_FALSE(app.window_centred);
  gui.set_monitor(platform::Vec2{1920.0f, 1080.0f});
  gui.ctx.input.outer_rect = platform::Rect{0.0f, 0.0f, 1000.0f, 900.0f};
  // Worked example: a 1000 × 900 window on a 1920 × 1080 monitor moves to ((1920 − 1000) / 2,
  // (1080 − 900) / 2) = (460, 90). Later frames do not move it again.
  EXPECT_EQ(commands_of<platform::MoveWindow>(frame()),
            (std::vector<platform::MoveWindow>{{{460.0f, 90.0f}}}));
  EXPECT_TRUE(app.window_centred);
  EXPECT_TRUE(commands_of<platform::MoveWindow>(frame()).empty());
}

TEST_F(FrameLoopTest, AGameFrameHidesTheCursorAndAsksForTheNextFrameIn4ms) {
  start(false);
  EXPECT_EQ(app.screen, Screen::Playing);
  const std::vector<Command> commands = frame();
  EXPECT_EQ(commands_of<platform::SetCursorVisible>(commands),
            (std::vector<platform::SetCursorVisible>{{false}}));
  // The 0.004 s repaint keeps game frames coming without any input.
  EXPECT_EQ(commands_of<platform::RepaintAfter>(commands), (std::vector<platform::RepaintAfter>{{0.004}}));
  ASSERT_TRUE(app.playing->stereogram_texture.has_value());
}

TEST_F(FrameLoopTest, EscapeWithOtherKeysOnlyEndsTheGame) {
  start(false);
  frame();
  const bool sound_before = app.settings.sound_on;
  // Escape is pressed together with Space, M, Enter and an arrow. Only Escape acts, so the sound
  // setting is unchanged and the frame's commands are exactly leaving full screen and showing the
  // cursor.
  for (platform::Key key : {platform::Key::Escape, platform::Key::Space, platform::Key::M,
                            platform::Key::Enter, platform::Key::ArrowLeft}) {
    gui.press_key(key);
  }
  const std::vector<Command> commands = frame();
  EXPECT_EQ(app.screen, Screen::Menu);
  EXPECT_FALSE(app.playing.has_value());
  EXPECT_EQ(app.settings.sound_on, sound_before);
  EXPECT_EQ(commands,
            (std::vector<Command>{platform::SetFullscreen{false}, platform::SetCursorVisible{true}}));
  EXPECT_EQ(gui.textures.live_count(), 0u);  // the stereogram texture went with the game
}

TEST_F(FrameLoopTest, TheNoticeShowsInTheFrameThatLeavesTheGame) {
  gui.set_display_size(1920.0f, 1080.0f);  // the game is full screen
  start(false);
  frame();
  app.update_info = online::UpdateInfo{"0.19.0", "https://example.invalid/"};
  frame();
  // Update info that arrives mid-game does not open the notice.
  EXPECT_FALSE(notice_open);
  gui.press_key(platform::Key::Escape);
  frame();  // the window leaves full screen only after this frame
  EXPECT_TRUE(notice_open);
  // After the display shrinks to window size, the notice stays open, visible and centred in the
  // content rect.
  gui.set_display_size(1000.0f, 860.0f);
  frame();
  EXPECT_TRUE(notice_open);
  const ImGuiWindow* notice = ImGui::FindWindowByName(kUpdateNoticeId);
  ASSERT_NE(notice, nullptr);
  EXPECT_FALSE(notice->Hidden);
  EXPECT_TRUE(testing::centred_within(testing::rect_of(*notice), gui.ctx.input.content_rect));
}

TEST_F(FrameLoopTest, TheTrophyTextureIsMadeOnceAndOutlivesGames) {
  // A 64 × 64 opaque white image is supplied. The first game frame turns it into a linear-filtered
  // texture named trophy and releases the image.
  app.trophy_image = platform::RgbaImage{std::vector<std::uint8_t>(64 * 64 * 4, 255), 64, 64};
  start(true);
  frame();
  ASSERT_TRUE(app.trophy_texture.has_value());
  EXPECT_FALSE(app.trophy_image.has_value());
  EXPECT_EQ(app.trophy_texture->name(), "trophy");
  EXPECT_EQ(app.trophy_texture->entry()->filter, platform::TextureFilter::Linear);
  gui.press_key(platform::Key::Escape);
  frame();
  start(true);
  frame();
  // After leaving the game and starting a second training game, the store has seen only one create
  // for trophy.
  const auto creates = std::count_if(gui.textures.ops.begin(), gui.textures.ops.end(), [](const auto& op) {
    return op.kind == testing::TextureOp::Kind::Create && op.name == "trophy";
  });
  EXPECT_EQ(creates, 1);
  EXPECT_EQ(app.trophy_texture->use_count(), 1);  // the frame's second handle is released
}

TEST_F(FrameLoopTest, WithoutATrophyImageNoTrophyTextureIsEverMade) {
  start(false);
  frame();
  frame();
  EXPECT_FALSE(app.trophy_texture.has_value());
}

// A ball about to hit the left edge, in a game whose output is a mixer without a device.
TEST_F(FrameLoopTest, BallSoundsStartOnlyWhileSoundIsOn) {
  const Asset assets[] = {Asset::WallBounce, Asset::PaddleHit, Asset::Miss, Asset::LevelUp};
  // Loads one decoded sound per kind, in the order of the assets array.
  for (std::size_t i = 0; i < kSoundKindCount; ++i)
    app.sound_bank.sounds[i] = decode_sound(asset_bytes(assets[i]));
  for (bool sound_on : {false, true}) {
    app.sound_bank.output = std::make_unique<platform::AudioOutput>();
    app.sound_bank.output->mixer = std::make_shared<platform::Mixer>(2, 48000);
    app.settings.sound_on = sound_on;
    app.playing = make_playing_state(app.settings, true);
    app.screen = Screen::Playing;
    PlayingState& game = *app.playing;
    game.in_play = true;
    // The ball sits half a pixel past its radius from the left edge, moving left at 200 px/s.
    // last_step_at is set to the harness time, so this frame's step makes it bounce.
    game.ball_pos = platform::Vec2{game.ball_radius_px + 0.5f, 200.0f};
    game.ball_vel = platform::Vec2{-200.0f, 0.0f};
    game.last_step_at = gui.ctx.input.time;
    frame();
    EXPECT_GT(app.playing->ball_vel.x, 0.0f) << "the ball bounced off the left edge";
    // The bounce happens either way. The mixer gains one voice when sound is on and none when it
    // is off.
    EXPECT_EQ(platform::mixer_voice_count(*app.sound_bank.output->mixer), sound_on ? 1u : 0u);
  }
}

TEST(ExtentTest, ContentUnderOnePointGivesOne) {
  // Values below 1, negatives and NaN give 1. Fractions are truncated, so 1919.9 gives 1919.
  // Infinity saturates at the largest uint64.
  EXPECT_EQ(extent_to_pixels(0.4f), 1u);
  EXPECT_EQ(extent_to_pixels(-5.0f), 1u);
  EXPECT_EQ(extent_to_pixels(std::numeric_limits<float>::quiet_NaN()), 1u);
  EXPECT_EQ(extent_to_pixels(1919.9f), 1919u);
  EXPECT_EQ(extent_to_pixels(std::numeric_limits<float>::infinity()),
            std::numeric_limits<std::uint64_t>::max());
}

TEST(FrameLoopDeathTest, PlayingWithoutAGameStops) {
  // EXPECT_DEATH runs the block in a child process. update on Screen::Playing with no app.playing
  // must abort with this message.
  EXPECT_DEATH(
      {
        testing::GuiHarness gui;
        App app;
        app.screen = Screen::Playing;
        gui.frame([&](platform::Context& ctx) { update(app, ctx); });
      },
      "playing state must exist while in Playing");
}

}  // namespace
}  // namespace quorvane::frames
