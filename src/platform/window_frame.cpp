#include "platform/window_frame.hpp"

#include <SDL_syswm.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace quorvane::platform {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// How long the window manager may take to answer; past it the borders count as zero.
constexpr auto kFrameAnswerLimit = std::chrono::seconds(2);

// The items of a property of 32-bit items, or nothing when the window has no such property.
std::optional<std::vector<long>> property_items(Display* display, Window window, Atom property, Atom type,
                                                long max_items) {
  Atom actual_type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, max_items, False, type, &actual_type, &format, &count,
                         &after, &data) != Success ||
      data == nullptr) {
    return std::nullopt;
  }
  std::optional<std::vector<long>> items;
  // Xlib hands 32-bit items over as longs.
  if (format == 32) {
    const auto* values = reinterpret_cast<const long*>(data);
    items.emplace(values, values + count);
  }
  XFree(data);
  return items;
}

bool wm_supports(Display* display, Atom feature) {
  const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
  const std::optional<std::vector<long>> atoms =
      property_items(display, DefaultRootWindow(display), supported, XA_ATOM, 4096);
  return atoms && std::find(atoms->begin(), atoms->end(), static_cast<long>(feature)) != atoms->end();
}

std::optional<FrameBorders> read_frame_extents(Display* display, Window window, Atom extents) {
  const std::optional<std::vector<long>> v = property_items(display, window, extents, XA_CARDINAL, 4);
  if (!v || v->size() != 4) return std::nullopt;
  // The property lists left, right, top, bottom.
  return FrameBorders{static_cast<int>((*v)[2]), static_cast<int>((*v)[0]), static_cast<int>((*v)[3]),
                      static_cast<int>((*v)[1])};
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
