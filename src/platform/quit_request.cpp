#include "platform/quit_request.hpp"

#include <SDL.h>

namespace quorvane::platform {

bool quit_requested() {
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return false;
  // Turns the window system's events and a caught signal into queued events.
  SDL_PumpEvents();
  if (SDL_PeepEvents(nullptr, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) return true;
  SDL_Event events[64];
  const int count = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
  for (int i = 0; i < count; ++i) {
    if (events[i].window.event == SDL_WINDOWEVENT_CLOSE) return true;
  }
  return false;
}

}  // namespace quorvane::platform
