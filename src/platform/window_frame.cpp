#include "platform/window_frame.hpp"

#include <SDL_syswm.h>

#include <chrono>
#include <optional>
#include <thread>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace quorvane::platform {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// How long the window manager may take to answer; past it the borders count as zero.
constexpr auto kFrameAnswerLimit = std::chrono::seconds(2);

bool wm_supports(Display* display, Atom feature) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
  if (XGetWindowProperty(display, DefaultRootWindow(display), supported, 0, 4096, False, XA_ATOM, &type,
                         &format, &count, &after, &data) != Success ||
      data == nullptr) {
    return false;
  }
  bool found = false;
  const auto* atoms = reinterpret_cast<const Atom*>(data);
  for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == feature;
  XFree(data);
  return found;
}

std::optional<FrameBorders> read_frame_extents(Display* display, Window window, Atom extents) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) != Success ||
      data == nullptr) {
    return std::nullopt;
  }
  std::optional<FrameBorders> borders;
  if (format == 32 && count == 4) {
    const auto* v = reinterpret_cast<const long*>(data);  // left, right, top, bottom
    borders = FrameBorders{static_cast<int>(v[2]), static_cast<int>(v[0]), static_cast<int>(v[3]),
                           static_cast<int>(v[1])};
  }
  XFree(data);
  return borders;
}

// Asks the window manager to set the extents it will use (the standard request for windows not
// yet mapped); false when it does not take such requests.
bool request_x11_frame(Display* display, Window window) {
  const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  if (!wm_supports(display, request)) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = request;
  event.xclient.format = 32;
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
  XFlush(display);
  return true;
}
#endif

}  // namespace

WindowFrame::WindowFrame(SDL_Window* window) : window_(window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11 &&
      request_x11_frame(info.info.x11.display, info.info.x11.window)) {
    display_ = info.info.x11.display;
    x11_window_ = info.info.x11.window;
    answer_deadline_ = std::chrono::steady_clock::now() + kFrameAnswerLimit;
  }
#endif
}

FrameBorders WindowFrame::borders() {
  const bool hidden = (SDL_GetWindowFlags(window_) & SDL_WINDOW_HIDDEN) != 0;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (hidden && display_ != nullptr) {
    auto* display = static_cast<Display*>(display_);
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    // The answer usually came while the app was being built; else it is awaited a short while.
    do {
      if (auto announced = read_frame_extents(display, x11_window_, extents)) return *announced;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < answer_deadline_);
    display_ = nullptr;  // no answer: the borders count as zero until the window shows
  }
#endif
  FrameBorders b;
  if (hidden || SDL_GetWindowBordersSize(window_, &b.top, &b.left, &b.bottom, &b.right) != 0)
    b = FrameBorders{};
  return b;
}

}  // namespace quorvane::platform
