// A window manager of the smallest kind, standing in for the ones that do not answer a window's
// question about its frame. It maps windows where they ask to be, draws no frame and announces,
// like a modern manager, that it takes frame requests (_NET_REQUEST_FRAME_EXTENTS):
//
//   stand_in_manager silent      never answers them
//   stand_in_manager after-map   answers only once the window is mapped, with a frame of 4, 4,
//                                14 and 4 pixels (left, right, top, bottom)
//   stand_in_manager gone        announces itself, then vanishes as a crashed manager does, its
//                                announcement left on the root window; it only listens
//   stand_in_manager never-map   takes every map request and never maps the window, as a manager
//                                that hangs does
//
// It writes "ready" to standard output once it has announced itself, then "frame request" for
// each such request it sees, so a test can tell that a program asked a manager that is gone, and
// "map request" for each map request. It runs until killed.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr long kAfterMapFrame[4] = {4, 4, 14, 4};

int ignore_x_error(Display*, XErrorEvent*) {
  return 0;
}

void announce(Display* d, Window root, bool then_vanish) {
  const Window check = XCreateSimpleWindow(d, root, -10, -10, 1, 1, 0, 0, 0);
  XChangeProperty(d, check, XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&check), 1);
  XChangeProperty(d, root, XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&check), 1);
  const char* name = "stand-in";
  XChangeProperty(d, check, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(name), int(std::strlen(name)));
  const Atom supported[] = {
      XInternAtom(d, "_NET_SUPPORTED", False), XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False),
      XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False), XInternAtom(d, "_NET_FRAME_EXTENTS", False)};
  XChangeProperty(d, root, XInternAtom(d, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(supported), 4);
  if (then_vanish) XDestroyWindow(d, check);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode != "silent" && mode != "after-map" && mode != "gone" && mode != "never-map") {
    std::fprintf(stderr, "usage: stand_in_manager silent|after-map|gone|never-map\n");
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return 2;
  XSetErrorHandler(ignore_x_error);
  const Window root = DefaultRootWindow(d);
  const Atom request = XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False);
  const Atom extents = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
  if (mode == "gone") {
    // The announcement stays on the root window; the window it names does not.
    announce(d, root, true);
    XSelectInput(d, root, SubstructureNotifyMask);
  } else {
    XSelectInput(d, root, SubstructureRedirectMask | SubstructureNotifyMask);
    announce(d, root, false);
  }
  XSync(d, False);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::printf("ready\n");
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == ClientMessage && e.xclient.message_type == request) {
      std::printf("frame request\n");
    } else if (e.type == MapRequest) {
      std::printf("map request\n");
      if (mode == "never-map") continue;
      XMapWindow(d, e.xmaprequest.window);
      if (mode == "after-map") {
        XChangeProperty(d, e.xmaprequest.window, extents, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(kAfterMapFrame), 4);
      }
    } else if (e.type == ConfigureRequest) {
      XWindowChanges c{};
      c.x = e.xconfigurerequest.x;
      c.y = e.xconfigurerequest.y;
      c.width = e.xconfigurerequest.width;
      c.height = e.xconfigurerequest.height;
      c.border_width = e.xconfigurerequest.border_width;
      c.sibling = e.xconfigurerequest.above;
      c.stack_mode = e.xconfigurerequest.detail;
      XConfigureWindow(d, e.xconfigurerequest.window, e.xconfigurerequest.value_mask, &c);
    }
    XFlush(d);
  }
}
