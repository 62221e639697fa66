// The frame that the window manager draws around the window, learnt before the window is shown.
#pragma once

#include <SDL.h>

#include <chrono>

namespace quorvane::platform {

struct FrameBorders {
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
};

// The borders the window system reports for the window: once it is shown, SDL's; while it is
// hidden, those its window manager announces on request (X11), or zero where none can be learnt.
class WindowFrame {
 public:
  explicit WindowFrame(SDL_Window* window);
  FrameBorders borders();

 private:
  SDL_Window* window_;
  void* display_ = nullptr;  // the X11 display while an announcement is awaited
  unsigned long x11_window_ = 0;
  std::chrono::steady_clock::time_point answer_deadline_;
};

}  // namespace quorvane::platform
