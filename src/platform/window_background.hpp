// What the window shows where nothing has been drawn yet.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace quorvane::platform {

struct Rgb8 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
};

// Makes the window system fill the window with `colour` wherever it shows no drawn frame: on the
// map, before the first frame reaches it, and in the parts a resize uncovers (X11; elsewhere the
// system's own). Call before the window is shown.
void set_window_background(SDL_Window* window, Rgb8 colour);

}  // namespace quorvane::platform
