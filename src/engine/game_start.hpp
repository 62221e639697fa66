// Opening a game in Play or Train mode.
#pragma once

#include <functional>

#include "engine/app.hpp"
#include "platform/context.hpp"

namespace quorvane::engine {

// The state of a fresh game for these settings (draws the four dot sets).
PlayingState make_playing_state(const Settings& settings, bool train);

// The body of the usage-statistics thread; tests hand in their own.
using StatisticsBody = std::function<void()>;
StatisticsBody default_statistics_body();

// Builds a fresh game, switches to Playing, opens the sound output, starts the statistics thread
// the first time consent allows it in the run, and asks for full screen.
void start_game(App& app, platform::Context& ctx, bool train,
                const StatisticsBody& statistics_body = default_statistics_body());

}  // namespace quorvane::engine
