/*
 * Runs one frame of the app. It first polls the background update channel, then hands control to
 * the about panel, the menu or the game according to the current screen, and afterwards shows the
 * update notice if the screen is now the menu. In the game branch, keys and the gamepad move the
 * paddle and launch the ball. The ball, level clock and obstacle then advance, in that order,
 * before the stereogram is drawn at the content size and its texture is passed to the play panel.
 * Escape leaves the game from any playing frame.
 */
#include "frames/frame_loop.hpp"

#include <algorithm>

#include "engine/controls.hpp"
#include "engine/cycles.hpp"
#include "engine/levels.hpp"
#include "engine/physics.hpp"
#include "engine/saturating.hpp"
#include "engine/stereogram.hpp"
#include "platform/log.hpp"
#include "screens/about_screen.hpp"
#include "screens/menu_screen.hpp"
#include "screens/play_overlay.hpp"
#include "screens/update_notice.hpp"

namespace quorvane::frames {

namespace {

using engine::App;

// Seconds until the channel is checked again while no message has arrived.
constexpr double UPDATE_POLL_INTERVAL = 0.250;
constexpr double GAME_REPAINT_INTERVAL = 0.004;

// The receiver is dropped once a message or a closed channel is seen, so polling stops for good;
// otherwise a repaint is requested so the check repeats.
void poll_update_channel(App& app, platform::Context& ctx) {
  if (!app.update_receiver) return;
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

// The playing state is dropped here, so game_branch returns right after calling this instead of
// touching the game.
void end_game(App& app, platform::Context& ctx) {
  app.screen = engine::Screen::Menu;
  app.playing.reset();
  engine::close_sound_output(app.sound_bank);
  ctx.send(platform::SetFullscreen{false});
  ctx.send(platform::SetCursorVisible{true});
}

void menu_branch(App& app, platform::Context& ctx) {
  // The centring command is sent once, as soon as the platform can produce one; until then it is
  // retried every menu frame.
  if (!app.window_centred) {
    if (std::optional<platform::Command> centre = platform::centre_window_command(ctx.input)) {
      ctx.send(*centre);
      app.window_centred = true;
    }
  }
  screens::menu_panel(app, ctx);
}

void ensure_trophy_texture(App& app, platform::Context& ctx) {
  if (app.trophy_texture) return;
  // The image is moved out and cleared before the texture is created, so creation is tried at most
  // once.
  std::optional<platform::RgbaImage> image = std::move(app.trophy_image);
  app.trophy_image.reset();
  if (image) {
    app.trophy_texture =
        ctx.textures->create("trophy", platform::view_of(*image), platform::TextureFilter::Linear);
  }
}

void game_branch(App& app, platform::Context& ctx) {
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
  engine::PlayingState& game = *app.playing;
  const double now = ctx.input.time;

  if (ctx.key_pressed(platform::Key::Space)) {
    if (ctx.ctrl()) {
      engine::reset_oscillation(game, now);
    } else {
      engine::toggle_oscillation(game, now);
    }
  }
  engine::check_autostart(game, now);
  if (ctx.key_pressed(platform::Key::M)) app.settings.sound_on = !app.settings.sound_on;

  engine::GamepadReading pad;
  if (!game.train && app.gamepad) pad = engine::read_gamepad(*app.gamepad);
  // A launch needs both a request and acceptance based on when the last miss happened.
  if (engine::launch_request(ctx, game.train, pad.request) && engine::launch_accepted(game.missed_at, now)) {
    engine::launch_ball(game, now);
  }
  if (!game.train) engine::move_paddle(game, engine::paddle_direction(ctx, pad.dir), now);

  engine::update_level_clock(game, now);
  if (game.in_play) {
    const std::optional<engine::SoundKind> ball_event = engine::step_ball(game, now);
    if (ball_event && app.settings.sound_on) engine::play_sound(app.sound_bank, *ball_event);
    // A miss lowers the level whether or not sound is on.
    if (ball_event == engine::SoundKind::Miss) engine::level_down(game, app.settings);
  }
  engine::level_up(game, app.settings, app.sound_bank, now);
  engine::place_obstacle(game, now);

  const engine::CycleValues cycles = engine::cycle_values(app.settings, engine::oscillation_time(game, now));
  // This must run before play_panel, which dereferences the texture that render_stereogram leaves
  // present.
  engine::render_stereogram(game, app.settings, wpx, hpx, cycles.h, cycles.v, cycles.r, *ctx.textures);
  screens::play_panel(*game.stereogram_texture, content, app.settings.opposite_rotation, cycles.h, cycles.v,
                      cycles.r, game.levels, frame_trophy);

  ctx.request_repaint(GAME_REPAINT_INTERVAL);
}

}  // namespace

// Returns at least 1, so a collapsed content area never gives zero-sized buffers.
std::uint64_t extent_to_pixels(float extent) {
  return std::max(engine::saturating_count(extent), std::uint64_t{1});
}

void update(App& app, platform::Context& ctx) {
  poll_update_channel(app, ctx);
  switch (app.screen) {
    case engine::Screen::About:
      screens::about_panel(app.screen, app.usage_stats_consent, app.bold_titles, ctx);
      break;
    case engine::Screen::Menu:
      menu_branch(app, ctx);
      break;
    case engine::Screen::Playing:
      game_branch(app, ctx);
      break;
  }
  // Checked after the dispatch, so a switch to the menu this frame already shows the notice.
  if (app.screen == engine::Screen::Menu && app.update_info)
    screens::show_update_notice(*app.update_info, ctx);
}

}  // namespace quorvane::frames
