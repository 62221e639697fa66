// The per-frame update of the app: channel poll, screen dispatch, one game step, update notice.
#pragma once

#include <cstdint>

#include "engine/app.hpp"
#include "platform/context.hpp"

namespace quorvane::engine {

inline constexpr double UPDATE_POLL_INTERVAL = 0.250;
inline constexpr double GAME_REPAINT_INTERVAL = 0.004;
inline constexpr float MENU_SLIDER_WIDTH = 150.0f;
inline constexpr float RANGE_LABEL_WIDTH = 45.0f;
inline constexpr float RANGE_SLIDER_WIDTH = 255.0f;
inline constexpr const char* UPDATE_NOTICE_ID = "update_available_modal";

// Called once per frame by the shell, between the GUI's new frame and its rendering.
void update(App& app, platform::Context& ctx);

void poll_update_channel(App& app, platform::Context& ctx);
void end_game(App& app, platform::Context& ctx);

// A content extent in whole points: at least 1, NaN gives 1, saturating at the u64 maximum.
std::uint64_t extent_to_pixels(float extent);

}  // namespace quorvane::engine
