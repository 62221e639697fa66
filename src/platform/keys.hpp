// Turning SDL's keyboard events into the frame's logical keys.
#pragma once

#include <SDL.h>

#include "platform/context.hpp"

namespace quorvane::platform {

// Feeds one event into the frame's key sets; the held set carries over between frames.
void track_key_event(const SDL_Event& event, FrameInput& input);

}  // namespace quorvane::platform
