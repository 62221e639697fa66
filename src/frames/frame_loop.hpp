// The per-frame update of the app: channel poll, screen dispatch, one game step, update notice.
#pragma once

#include <cstdint>

#include "engine/app.hpp"
#include "platform/context.hpp"

namespace quorvane::frames {

// Called once per frame by the shell, between the GUI's new frame and its rendering.
void update(engine::App& app, platform::Context& ctx);

// A content extent in whole points: at least 1, NaN gives 1, saturating at the u64 maximum.
std::uint64_t extent_to_pixels(float extent);

}  // namespace quorvane::frames
