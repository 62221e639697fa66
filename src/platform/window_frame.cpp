#include "platform/window_frame.hpp"

#include <SDL_syswm.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace quorvane::platform {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// How long the window manager may take to answer the frame request, counted from the request
// (the app is built meanwhile, so a manager that answers at all has usually done so). Past it the
// window is placed as if it had no frame and set right once it is mapped.
constexpr auto kFrameAnswerLimit = std::chrono::milliseconds(40);
// How long showing the window waits to see it mapped before it lets SDL learn of the map later.
constexpr auto kMapWaitLimit = std::chrono::milliseconds(50);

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

bool x_error_seen = false;
int note_x_error(Display*, XErrorEvent*) {
  x_error_seen = true;
  return 0;
}

// A manager that crashed leaves its announcement on the root window, naming a window that is gone;
// only a named window that still names itself means a manager runs.
bool manager_runs(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  const std::optional<std::vector<long>> named =
      property_items(display, DefaultRootWindow(display), check, XA_WINDOW, 1);
  if (!named || named->size() != 1) return false;
  // Asking a window that is gone is an X error, which must not end the program.
  XSync(display, False);
  x_error_seen = false;
  const auto previous = XSetErrorHandler(note_x_error);
  const std::optional<std::vector<long>> self =
      property_items(display, static_cast<Window>((*named)[0]), check, XA_WINDOW, 1);
  XSync(display, False);
  XSetErrorHandler(previous);
  return !x_error_seen && self && self->size() == 1 && (*self)[0] == (*named)[0];
}

bool manager_supports(Display* display, const char* feature) {
  const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
  const std::optional<std::vector<long>> atoms =
      property_items(display, DefaultRootWindow(display), supported, XA_ATOM, 4096);
  const long atom = static_cast<long>(XInternAtom(display, feature, False));
  return atoms && std::find(atoms->begin(), atoms->end(), atom) != atoms->end();
}

std::optional<FrameBorders> read_frame_extents(Display* display, Window window) {
  const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
  const std::optional<std::vector<long>> v = property_items(display, window, extents, XA_CARDINAL, 4);
  if (!v || v->size() != 4) return std::nullopt;
  // The property lists left, right, top, bottom.
  return FrameBorders{static_cast<int>((*v)[2]), static_cast<int>((*v)[0]), static_cast<int>((*v)[3]),
                      static_cast<int>((*v)[1])};
}

// Asks the manager to set the extents it will use (the standard request for windows not yet mapped).
void request_frame(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  event.xclient.format = 32;
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
  XFlush(display);
}

// The window the manager put this one into, or the window itself when it did not reparent it.
Window top_level(Display* display, Window window) {
  for (;;) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return window;
    if (children != nullptr) XFree(children);
    if (parent == root || parent == 0) return window;
    window = parent;
  }
}
#endif

}  // namespace

WindowFrame::WindowFrame(SDL_Window* window) : window_(window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  auto* display = info.info.x11.display;
  display_ = display;
  x11_window_ = info.info.x11.window;
  if (manager_runs(display)) {
    ewmh_extents_ = manager_supports(display, "_NET_FRAME_EXTENTS");
    if (manager_supports(display, "_NET_REQUEST_FRAME_EXTENTS")) {
      request_frame(display, x11_window_);
      asked_ = true;
      answer_deadline_ = std::chrono::steady_clock::now() + kFrameAnswerLimit;
    }
  }
#endif
}

FrameBorders WindowFrame::borders() {
  const bool hidden = (SDL_GetWindowFlags(window_) & SDL_WINDOW_HIDDEN) != 0;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (hidden && display_ != nullptr) {
    auto* display = static_cast<Display*>(display_);
    for (;;) {
      if (auto announced = read_frame_extents(display, x11_window_)) return *announced;
      if (!asked_ || std::chrono::steady_clock::now() >= answer_deadline_) return FrameBorders{};
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
#endif
  FrameBorders b;
  if (hidden || SDL_GetWindowBordersSize(window_, &b.top, &b.left, &b.bottom, &b.right) != 0)
    b = FrameBorders{};
  return b;
}

void WindowFrame::move_outer(Vec2 position, Vec2 outer_size) {
  const int x = static_cast<int>(std::lround(position.x));
  const int y = static_cast<int>(std::lround(position.y));
#if defined(SDL_VIDEO_DRIVER_X11)
  if (display_ != nullptr) {
    // A position asked by the window itself is that of its frame's outer corner (the default
    // north-west gravity), before the map as after it.
    auto* display = static_cast<Display*>(display_);
    XMoveWindow(display, x11_window_, x, y);
    XFlush(display);
    place_ = Place{};
    place_->centre = Vec2{position.x + outer_size.x * 0.5f, position.y + outer_size.y * 0.5f};
    place_->requested_x = x;
    place_->requested_y = y;
    // What the manager does with the window from its map on comes as X events of the window.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return;
  }
#endif
  const FrameBorders b = borders();
  SDL_SetWindowPosition(window_, x + b.left, y + b.top);
}

void WindowFrame::handle(const SDL_Event& event) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (!place_ || event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr ||
      event.syswm.msg->subsystem != SDL_SYSWM_X11)
    return;
  if (event.syswm.msg->msg.x11.event.xany.window == x11_window_) correct_place();
#else
  (void)event;
#endif
}

void WindowFrame::show() {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (display_ != nullptr) {
    auto* display = static_cast<Display*>(display_);
    XMapRaised(display, x11_window_);
    XFlush(display);
    // Without a manager the map is done at once; a manager at work maps within milliseconds.
    const auto deadline = std::chrono::steady_clock::now() + kMapWaitLimit;
    for (;;) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display, x11_window_, &attributes) != 0 && attributes.map_state != IsUnmapped)
        break;
      if (std::chrono::steady_clock::now() >= deadline) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
#endif
  // The window is mapped: SDL only takes note (and, with no manager, gives it the keyboard).
  SDL_ShowWindow(window_);
}

void WindowFrame::forget_place() {
  place_.reset();
  SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
}

void WindowFrame::correct_place() {
#if defined(SDL_VIDEO_DRIVER_X11)
  auto* display = static_cast<Display*>(display_);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, x11_window_, &attributes) == 0 || attributes.map_state != IsViewable)
    return;
  int client_x = 0;
  int client_y = 0;
  Window child = 0;
  XTranslateCoordinates(display, x11_window_, DefaultRootWindow(display), 0, 0, &client_x, &client_y, &child);
  Rect outer{static_cast<float>(client_x), static_cast<float>(client_y),
             static_cast<float>(client_x + attributes.width),
             static_cast<float>(client_y + attributes.height)};
  if (const std::optional<FrameBorders> b = read_frame_extents(display, x11_window_)) {
    outer =
        Rect{outer.min_x - b->left, outer.min_y - b->top, outer.max_x + b->right, outer.max_y + b->bottom};
  } else if (ewmh_extents_) {
    return;  // the manager is yet to announce the frame it drew
  } else if (const Window frame = top_level(display, x11_window_); frame != x11_window_) {
    // A manager that announces nothing: its frame is the window it put this one into.
    XWindowAttributes f{};
    if (XGetWindowAttributes(display, frame, &f) == 0) return;
    outer = Rect{static_cast<float>(f.x), static_cast<float>(f.y),
                 static_cast<float>(f.x + f.width + 2 * f.border_width),
                 static_cast<float>(f.y + f.height + 2 * f.border_width)};
  }
  Place& place = *place_;
  const Vec2 centre{(outer.min_x + outer.max_x) * 0.5f, (outer.min_y + outer.max_y) * 0.5f};
  // After a correction, only the manager's answer to it tells something new.
  if (place.seen && *place.seen == centre) return;
  // Half a pixel off is as near as an odd size gets.
  auto step = [](float error) { return std::fabs(error) <= 0.5f ? 0L : std::lround(error); };
  const long dx = step(place.centre.x - centre.x);
  const long dy = step(place.centre.y - centre.y);
  if ((dx == 0 && dy == 0) || place.corrections_left == 0) {
    forget_place();
    return;
  }
  // The request moves by the error in the centre, so the manager's own way of turning a request
  // into a frame position stays in it. Some turn the request of a mapped window otherwise than that
  // of the map (twm takes its border off): a second correction, from the answer to the first,
  // meets them.
  place.requested_x += static_cast<int>(dx);
  place.requested_y += static_cast<int>(dy);
  place.seen = centre;
  --place.corrections_left;
  XMoveWindow(display, x11_window_, place.requested_x, place.requested_y);
  XFlush(display);
#endif
}

}  // namespace quorvane::platform
