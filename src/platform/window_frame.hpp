// The frame that the window manager draws around the window, and the window's place on the desktop
// with that frame: learnt before the window is mapped where the manager tells it, corrected once
// after the map where it does not.
#pragma once

#include <SDL.h>

#include <chrono>
#include <optional>

#include "platform/geometry.hpp"

namespace quorvane::platform {

struct FrameBorders {
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  friend bool operator==(const FrameBorders&, const FrameBorders&) = default;
};

class WindowFrame {
 public:
  // Asks the window manager, if one runs, which frame it will draw (X11); call while the window is
  // still hidden.
  explicit WindowFrame(SDL_Window* window);
  WindowFrame(const WindowFrame&) = delete;
  WindowFrame& operator=(const WindowFrame&) = delete;

  // The borders as far as they are known: once the window is shown, SDL's; while it is hidden,
  // those the manager announced, awaited a short while after the request, else zero.
  FrameBorders borders();

  // Puts the window's outer top-left corner at `position`, reckoned for an outer size of
  // `outer_size`. While the frame is not known for sure, the place is kept in mind and set right
  // once, when the frame turns out to be another.
  void move_outer(Vec2 position, Vec2 outer_size);

  // Hands over an event of the window system; with it the frame is learnt after the map.
  void handle(const SDL_Event& event);

  // The window leaves the place it was given (full screen): no correction after this.
  void forget_place();

  // Shows the window. SDL's own showing waits for the map without end, so a manager that takes the
  // map request and never maps the window would hold the program there, deaf to a quit: on X11 the
  // window is mapped here, SDL is told if the map is seen within a short while, and otherwise
  // learns of it from the map's event whenever the manager gets to it.
  void show();

 private:
  struct Place {
    Vec2 centre;          // where the outer rectangle's centre was meant to be
    int requested_x = 0;  // the outer position last asked of the window system for it
    int requested_y = 0;
    std::optional<Vec2> seen;  // the centre seen when a correction was asked, until it moves
    int corrections_left = 2;
  };
  void correct_place();

  SDL_Window* window_;
  std::optional<Place> place_;
  void* display_ = nullptr;  // X11 only
  unsigned long x11_window_ = 0;
  bool asked_ = false;         // the manager was asked for the frame before the map
  bool ewmh_extents_ = false;  // a running manager announces frames in _NET_FRAME_EXTENTS
  std::chrono::steady_clock::time_point answer_deadline_;
};

}  // namespace quorvane::platform
