/*
 * Runs one frame: update polls for an update message, draws the screen that app.screen names, and
 * on the menu lays the update notice over it. Each screen is an undecorated ImGui window pinned to
 * the content rect. A game frame reads input and steps the oscillation clock, launch, paddle,
 * ball, levels and obstacle. It then renders the stereogram into its texture and draws the overlay
 * over it.
 */
#include "engine/frame_loop.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <limits>

#include "engine/controls.hpp"
#include "engine/cycles.hpp"
#include "engine/levels.hpp"
#include "engine/physics.hpp"
#include "engine/stereogram.hpp"
#include "platform/log.hpp"
#include "screens/about_screen.hpp"
#include "screens/menu_screen.hpp"
#include "screens/play_overlay.hpp"
#include "screens/update_notice.hpp"

namespace quorvane::engine {

namespace {

constexpr double NOTICE_SETTLE_INTERVAL = 1.0 / 60.0;

// Panels can't be moved, decorated, wheel-scrolled or raised on focus, and they leave nothing in
// ImGui's saved settings.
constexpr ImGuiWindowFlags kPanelFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoSavedSettings |
                                         ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse;

// Pins the next window to the content rect before Begin; the caller owns the matching End.
void begin_panel(const char* id, const platform::Rect& content, ImGuiWindowFlags extra = 0) {
  ImGui::SetNextWindowPos(ImVec2(content.min_x, content.min_y));
  ImGui::SetNextWindowSize(ImVec2(content.width(), content.height()));
  ImGui::Begin(id, nullptr, kPanelFlags | extra);
}

void menu_branch(App& app, platform::Context& ctx) {
  if (!app.window_centred) {
    // Centring is retried until a command is given. With none, window_centred stays false and the
    // next menu frame tries again.
    if (std::optional<platform::Command> centre = platform::centre_window_command(ctx.input)) {
      ctx.send(*centre);
      app.window_centred = true;
    }
  }
  begin_panel("##menu", ctx.input.content_rect);
  ImGui::PushItemWidth(MENU_SLIDER_WIDTH);
  screens::menu_screen(app, RANGE_LABEL_WIDTH, RANGE_SLIDER_WIDTH, ctx);
  ImGui::PopItemWidth();
  ImGui::End();
}

void about_branch(App& app, platform::Context& ctx) {
  begin_panel("##about", ctx.input.content_rect);
  screens::about_screen(app.screen, app.usage_stats_consent, app.bold_titles, ctx);
  ImGui::End();
}

void ensure_trophy_texture(App& app, platform::Context& ctx) {
  if (app.trophy_texture) return;
  // Moving out of an optional leaves it engaged with a moved-from image, so the reset is what
  // empties it. After this frame no image is left to build a trophy from.
  std::optional<platform::RgbaImage> image = std::move(app.trophy_image);
  app.trophy_image.reset();
  if (image) {
    app.trophy_texture = ctx.textures->create("trophy", platform::view_of(*image), platform::TextureFilter::Linear);
  }
}

void game_branch(App& app, platform::Context& ctx) {
  // Escape ends the game before anything else is read or drawn, so this frame draws no game panel.
  if (ctx.key_pressed(platform::Key::Escape)) {
    end_game(app, ctx);
    return;
  }
  ctx.send(platform::SetCursorVisible{false});
  const platform::Rect content = ctx.input.content_rect;
  const std::uint64_t wpx = extent_to_pixels(content.width());
  const std::uint64_t hpx = extent_to_pixels(content.height());
  ensure_trophy_texture(app, ctx);
  std::optional<platform::TextureHandle> frame_trophy = app.trophy_texture;
  if (!app.playing) platform::fatal("playing state must exist while in Playing");
  PlayingState& game = *app.playing;
  const double now = ctx.input.time;

  // Ctrl+Space zeroes the clock and arms its resume; Space alone pauses or resumes it.
  if (ctx.key_pressed(platform::Key::Space)) {
    if (ctx.ctrl()) {
      reset_oscillation(game, now);
    } else {
      toggle_oscillation(game, now);
    }
  }
  check_autostart(game, now);
  if (ctx.key_pressed(platform::Key::M)) app.settings.sound_on = !app.settings.sound_on;

  GamepadReading pad;
  // Training reads no gamepad and does not move the paddle here.
  if (!game.train && app.gamepad) pad = read_gamepad(*app.gamepad);
  // A launch needs both a request and MISS_LOCK seconds since the last miss.
  if (launch_request(ctx, game.train, pad.request) && launch_accepted(game.missed_at, now)) launch_ball(game, now);
  if (!game.train) move_paddle(game, paddle_direction(ctx, pad.dir), now);

  // Order: level clock, ball step with its sound, a level down on a miss, then level up and the
  // obstacle.
  update_level_clock(game, now);
  if (game.in_play) {
    const std::optional<SoundKind> ball_event = step_ball(game, now);
    if (ball_event && app.settings.sound_on) play_sound(app.sound_bank, *ball_event);
    if (ball_event == SoundKind::Miss) level_down(game, app.settings);
  }
  level_up(game, app.settings, app.sound_bank, now);
  place_obstacle(game, now);

  // The cycles follow the oscillation clock, which stands still while paused, not the frame time.
  const CycleValues cycles = cycle_values(app.settings, oscillation_time(game, now));
  render_stereogram(game, app.settings, wpx, hpx, cycles.h, cycles.v, cycles.r, *ctx.textures);

  // The game window gets no padding, rounding, border or item spacing, and all four values are
  // popped right after its Begin.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));
  // The game reads its own keys; the GUI's keyboard navigation stays out of it.
  begin_panel("##game", content,
              ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoNavInputs |
                  ImGuiWindowFlags_NoNavFocus);
  ImGui::PopStyleVar(4);
  screens::play_overlay(*game.stereogram_texture, content, app.settings.opposite_rotation, cycles.h, cycles.v,
                        cycles.r, game.levels, frame_trophy);
  ImGui::End();

  ctx.request_repaint(GAME_REPAINT_INTERVAL);
}

void show_update_notice(App& app, platform::Context& ctx) {
  // The backdrop is painted when the frame is rendered, after this function: it takes its colour
  // from the style, not from a pushed colour.
  ImGui::GetStyle().Colors[ImGuiCol_ModalWindowDimBg] =
      ImGui::ColorConvertU32ToFloat4(IM_COL32(0, 0, 0, 100));
  // Opens the modal only on the first frame it is shown. The repaint request below also uses this
  // flag to tell that the modal is new.
  const bool opening = !ImGui::IsPopupOpen(UPDATE_NOTICE_ID);
  if (opening) ImGui::OpenPopup(UPDATE_NOTICE_ID);
  // Centred in this frame's content area, on every frame: left alone, the toolkit centres a modal
  // only when it first appears, and a notice opened in the frame that leaves a full-screen game
  // would stay where the full screen had its centre.
  const platform::Rect& content = ctx.input.content_rect;
  ImGui::SetNextWindowPos(
      ImVec2((content.min_x + content.max_x) * 0.5f, (content.min_y + content.max_y) * 0.5f),
      ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  // No close button, and the modal's wish to close is never honoured: only its own button ends it.
  if (ImGui::BeginPopupModal(UPDATE_NOTICE_ID, nullptr,
                             ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoTitleBar)) {
    screens::update_modal_contents(*app.update_info, ctx);
    ImGui::EndPopup();
  }
  // The modal measures itself unseen on its first frame and its backdrop fades in: ask for the
  // frames that finish it, even when no input comes.
  if (opening || ImGui::GetCurrentContext()->DimBgRatio < 1.0f) ctx.request_repaint(NOTICE_SETTLE_INTERVAL);
}

}  // namespace

// Truncates toward zero with a floor of one: 1919.7 gives 1919, while 0.4 and NaN give 1. Values
// too large for uint64_t give its maximum instead of an undefined cast.
std::uint64_t extent_to_pixels(float extent) {
  const float at_least_one = std::isnan(extent) ? 1.0f : std::max(extent, 1.0f);
  if (at_least_one >= 18446744073709551616.0f) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(at_least_one);
}

void poll_update_channel(App& app, platform::Context& ctx) {
  if (!app.update_receiver) return;
  // Polls without blocking. The receiver is dropped once it yields a message or reports the
  // channel closed; until then another frame is requested so polling goes on with no input.
  online::ReceiveResult result = app.update_receiver->try_receive();
  if (auto* message = std::get_if<online::UpdateInfo>(&result)) {
    app.update_info = std::move(*message);
    app.update_receiver.reset();
  } else if (std::holds_alternative<online::ChannelClosed>(result)) {
    app.update_receiver.reset();
  } else {
    ctx.request_repaint(UPDATE_POLL_INTERVAL);
  }
}

void end_game(App& app, platform::Context& ctx) {
  app.screen = Screen::Menu;
  app.playing.reset();
  close_sound_output(app.sound_bank);
  ctx.send(platform::SetFullscreen{false});
  ctx.send(platform::SetCursorVisible{true});
}

void update(App& app, platform::Context& ctx) {
  // Polled before the screens, so a message received this frame already shows its notice.
  poll_update_channel(app, ctx);
  switch (app.screen) {
    case Screen::About: about_branch(app, ctx); break;
    case Screen::Menu: menu_branch(app, ctx); break;
    case Screen::Playing: game_branch(app, ctx); break;
  }
  // Checked after the branch, so a game left by Escape this frame shows the notice at once,
  // centred on this frame's content.
  if (app.screen == Screen::Menu && app.update_info) show_update_notice(app, ctx);
}

}  // namespace quorvane::engine
