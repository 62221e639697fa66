/*
 * Builds the starting state of a game from the settings and switches the app into it.
 * make_playing_state turns the settings' fractions and factors into point sizes for the square,
 * ball and paddle, draws the dot sets and places ball and paddle. start_game installs that state,
 * opens the sound output, starts the statistics thread at most once per run and asks for full
 * screen.
 */
#include "engine/game_start.hpp"

#include <string>
#include <system_error>
#include <thread>

#include "engine/saturating.hpp"
#include "online/usage_statistics.hpp"
#include "platform/log.hpp"

namespace quorvane::engine {

PlayingState make_playing_state(const Settings& settings, bool train) {
  PlayingState state;
  const float s = settings.square_size;
  state.train = train;
  state.side_px = s;
  // Settings give speeds in squares per second, so multiplying by the side gives points per
  // second: 0.5 × 400 = 200.
  state.ball_speed_px = settings.ball_speed * s;
  // The unscaled speed that the level factors multiply; apply_level only reads it.
  state.base_ball_speed_px = state.ball_speed_px;
  state.paddle_speed_px = settings.paddle_speed * s;

  // Draw order matters for reproducible games: square, ball, paddle, obstacle.
  state.square_dots = make_rect_dots(saturating_count(((s * s) * DOT_AREA_FACTOR) * settings.dot_density),
                                     s / 2.0f, s / 2.0f);

  // Example with the defaults: 0.08 × 400 × 1.0 = 32 points.
  const float r = (BALL_RADIUS_FRACTION * s) * settings.ball_size;
  state.ball_dots = make_disc_dots(r, settings.ball_dot_density);
  state.ball_radius_px = r;
  state.base_ball_radius_px = r;

  const float hw = ((PADDLE_WIDTH_FRACTION * s) * settings.paddle_width) * 0.5f;
  const float hh = s * PADDLE_HALF_HEIGHT_FRACTION;
  const std::uint64_t paddle_count =
      saturating_count(settings.dot_density * (((2.0f * hh) * (2.0f * hw)) * DOT_AREA_FACTOR));
  state.paddle_dots = make_rect_dots(paddle_count, hw, hh);
  // The obstacle reuses the paddle's count and half-extents, matching the hw and hh that step_ball
  // collides it with.
  state.obstacle_dots = make_rect_dots(paddle_count, hw, hh);
  state.paddle_half_width = hw;
  state.paddle_half_height = hh;

  // The paddle centre sits one half-height plus the gap above the bottom: 400 − 10 − 18 = 372.
  state.paddle_y = (s - hh) + (-PADDLE_BOTTOM_GAP * s);
  // Centred, one diameter down, so the ball's top edge starts a radius clear of the top wall.
  state.ball_pos = platform::Vec2{s * 0.5f, r * 2.0f};
  state.ball_start = state.ball_pos;
  state.paddle_x = s * 0.5f;
  state.obstacle_x = s * 0.5f;
  return state;
}

StatisticsBody default_statistics_body() {
  return online::usage_statistics_thread_entry;
}

void start_game(App& app, platform::Context& ctx, bool train, const StatisticsBody& statistics_body) {
  app.playing.emplace(make_playing_state(app.settings, train));
  app.screen = Screen::Playing;
  open_sound_output(app.sound_bank);
  if (app.usage_stats_consent && !app.usage_stats_sent) {
    // Set before the spawn, so a thread that fails to start is not tried again in later games.
    app.usage_stats_sent = true;
    try {
      // Detached, so the game never waits for the statistics to finish.
      std::thread(statistics_body).detach();
    } catch (const std::system_error& error) {
      // The game does not depend on the statistics; it goes on without them.
      platform::write_error_line(std::string("statistique d'usage ignorée : ") + error.code().message());
    }
  }
  ctx.send(platform::SetFullscreen{true});
}

}  // namespace quorvane::engine
