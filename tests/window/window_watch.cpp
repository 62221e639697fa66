// Watches a program's start on the current X display, as a user's eye would: from the launch on,
// every few milliseconds, whether its window is viewable, what it shows and where its frame is.
//
//   window_watch await-manager ewmh|redirect
//       waits until a window manager holds the display (its announcement on the root window, or
//       only the redirection of the root's children for managers that announce nothing)
//   window_watch watch extents|reparent|none PROGRAM [ARGS...]
//       launches PROGRAM, follows its window until the menu is painted, the frame the manager
//       draws around it is known (its _NET_FRAME_EXTENTS, its reparenting frame, or none) and the
//       frame is centred on the screen; then asks the window to close and awaits the exit.
//       Prints one line of key=value pairs; exit status 0 when all of that happened in time.
//   window_watch terminate PROGRAM [ARGS...]
//       launches PROGRAM and sends it SIGTERM as soon as its window exists, before it is shown;
//       exit status 0 when the program then ends with status 0.
//
// QUORVANE_WINDOW_WAIT (seconds, default 90) bounds every wait. For measuring only:
// QUORVANE_WATCH_GRACE_MS ends the watch that long after the paint even if the frame is still off
// centre (the exit status then says so), and QUORVANE_WATCH_TRACE writes every look on stderr.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Rgb {
  int r, g, b;
};

// Pixels of the menu that are the drawn widgets: the about button and the two outer presets.
struct MenuPixel {
  int x, y;
  Rgb rgb;
};
constexpr std::array<MenuPixel, 3> kMenuPixels{
    {{12, 12, {59, 130, 246}}, {662, 111, {6, 182, 212}}, {823, 111, {249, 115, 22}}}};

constexpr auto kSamplePeriod = std::chrono::milliseconds(2);

double wait_seconds() {
  const char* text = std::getenv("QUORVANE_WINDOW_WAIT");
  return text != nullptr ? std::atof(text) : 90.0;
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Windows vanish while they are looked at; such errors only mean "not there".
int ignore_x_error(Display*, XErrorEvent*) {
  return 0;
}

std::optional<std::vector<long>> cardinals(Display* d, Window w, const char* name, Atom type) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 64, False, type, &actual, &format, &count,
                         &after, &data) != Success ||
      data == nullptr)
    return std::nullopt;
  std::optional<std::vector<long>> out;
  if (format == 32) out.emplace(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
  XFree(data);
  return out;
}

bool manager_ready(Display* d, bool ewmh) {
  XWindowAttributes root{};
  XGetWindowAttributes(d, DefaultRootWindow(d), &root);
  if ((root.all_event_masks & SubstructureRedirectMask) == 0) return false;
  if (!ewmh) return true;
  auto check = cardinals(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  return check && !check->empty() && cardinals(d, DefaultRootWindow(d), "_NET_SUPPORTED", XA_ATOM);
}

// The program's top-level window: the one carrying its process id.
Window find_window(Display* d, Window under, pid_t pid) {
  Window root_ret = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, under, &root_ret, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && found == 0; ++i) {
    auto owner = cardinals(d, children[i], "_NET_WM_PID", XA_CARDINAL);
    if (owner && owner->size() == 1 && (*owner)[0] == pid) {
      found = children[i];
    } else {
      found = find_window(d, children[i], pid);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
};

// The window's frame as the manager draws it: what it announces in _NET_FRAME_EXTENTS, else the
// top-level window it reparented the window into (the window itself when it did not).
struct Geometry {
  Box client;  // on the screen
  Box outer;
  bool extents = false;
  bool reparented = false;
};

std::optional<Geometry> geometry_of(Display* d, Window w) {
  XWindowAttributes a{};
  if (!XGetWindowAttributes(d, w, &a)) return std::nullopt;
  Geometry g;
  Window child = 0;
  if (!XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &g.client.x, &g.client.y, &child))
    return std::nullopt;
  g.client.w = a.width;
  g.client.h = a.height;
  g.outer = g.client;
  Window top = w;
  for (;;) {
    Window root_ret = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, top, &root_ret, &parent, &children, &count)) return std::nullopt;
    if (children != nullptr) XFree(children);
    if (parent == root_ret || parent == 0) break;
    top = parent;
  }
  if (auto e = cardinals(d, w, "_NET_FRAME_EXTENTS", XA_CARDINAL); e && e->size() == 4) {
    g.extents = true;
    g.outer = Box{g.client.x - int((*e)[0]), g.client.y - int((*e)[2]), g.client.w + int((*e)[0] + (*e)[1]),
                  g.client.h + int((*e)[2] + (*e)[3])};
  }
  if (top != w) {
    g.reparented = true;
    XWindowAttributes f{};
    if (!g.extents && XGetWindowAttributes(d, top, &f)) {
      g.outer = Box{f.x, f.y, f.width + 2 * f.border_width, f.height + 2 * f.border_width};
    }
  }
  return g;
}

struct Picture {
  bool all_black = false;  // every pixel of the sampled grid is black: nothing was drawn there
  long black = 0;          // black pixels of the grid
  long pixels = 0;
  bool menu = false;
};

Rgb rgb_of(const XImage* image, unsigned long v) {
  auto channel = [&](unsigned long mask) { return int((v & mask) >> __builtin_ctzl(mask)); };
  return Rgb{channel(image->red_mask), channel(image->green_mask), channel(image->blue_mask)};
}

// Reads rows of the window a few apart and the menu's pixels: a whole image of the window takes
// the server long enough to miss what happens between two looks.
Picture look_at(Display* d, Window w, const Box& client) {
  Picture p;
  for (int y = 0; y < client.h; y += 20) {
    XImage* row = XGetImage(d, w, 0, y, client.w, 1, AllPlanes, ZPixmap);
    if (row == nullptr) return Picture{};
    for (int x = 0; x < client.w; x += 4) {
      const Rgb c = rgb_of(row, XGetPixel(row, x, 0));
      ++p.pixels;
      if (c.r == 0 && c.g == 0 && c.b == 0) ++p.black;
    }
    XDestroyImage(row);
  }
  p.all_black = p.pixels > 0 && p.black == p.pixels;
  p.menu = true;
  for (const MenuPixel& m : kMenuPixels) {
    XImage* one =
        m.x < client.w && m.y < client.h ? XGetImage(d, w, m.x, m.y, 1, 1, AllPlanes, ZPixmap) : nullptr;
    if (one == nullptr) return p.menu = false, p;
    const Rgb c = rgb_of(one, XGetPixel(one, 0, 0));
    XDestroyImage(one);
    p.menu = p.menu && c.r == m.rgb.r && c.g == m.rgb.g && c.b == m.rgb.b;
  }
  return p;
}

void ask_to_close(Display* d, Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &e);
  XFlush(d);
}

// The exit status, or -1 when the program did not end before the deadline.
int await_exit(pid_t pid, Clock::time_point deadline) {
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(kSamplePeriod);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int watch(Display* d, const std::string& frame_kind, char** program) {
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(wait_seconds()));
  const int screen_w = DisplayWidth(d, DefaultScreen(d));
  const int screen_h = DisplayHeight(d, DefaultScreen(d));
  const auto launch = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(program[0], program);
    _exit(127);
  }
  Window w = 0;
  double viewable_ms = -1, painted_ms = -1, done_ms = -1;
  long samples = 0, black_samples = 0, moves = 0;
  std::optional<Box> first_client;
  double off_x = 0, off_y = 0, settle_from = -1;
  const char* grace_text = std::getenv("QUORVANE_WATCH_GRACE_MS");
  const double grace_ms = grace_text != nullptr ? std::atof(grace_text) : -1.0;
  Geometry last;
  bool done = false;
  std::string why = "deadline";
  bool centred = false;
  while (!done && Clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      why = "the program ended";
      break;
    }
    if (w == 0) w = find_window(d, DefaultRootWindow(d), pid);
    XWindowAttributes a{};
    if (w != 0 && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) {
      if (auto g = geometry_of(d, w)) {
        if (viewable_ms < 0) viewable_ms = ms_since(launch);
        last = *g;
        const auto t_look = Clock::now();
        const Picture p = look_at(d, w, g->client);
        if (std::getenv("QUORVANE_WATCH_TRACE"))
          std::fprintf(stderr,
                       "sample at %.1f took %.1f ms black=%ld/%ld menu=%d client=%d,%d outer=%d,%d,%dx%d\n",
                       ms_since(launch), ms_since(t_look), p.black, p.pixels, p.menu, g->client.x,
                       g->client.y, g->outer.x, g->outer.y, g->outer.w, g->outer.h);
        ++samples;
        if (p.all_black) ++black_samples;
        if (p.menu && painted_ms < 0) painted_ms = ms_since(launch);
        if (!first_client) first_client = g->client;
        if (g->client.x != first_client->x || g->client.y != first_client->y) {
          ++moves;
          first_client = g->client;
        }
        const bool frame_known = frame_kind == "none" || (frame_kind == "extents" && g->extents) ||
                                 (frame_kind == "reparent" && g->reparented);
        off_x = g->outer.x - (screen_w - g->outer.w) / 2.0;
        off_y = g->outer.y - (screen_h - g->outer.h) / 2.0;
        centred = std::fabs(off_x) <= 1.0 && std::fabs(off_y) <= 1.0;
        if (p.menu && frame_known && settle_from < 0) settle_from = ms_since(launch);
        if (settle_from >= 0 && (centred || (grace_ms >= 0 && ms_since(launch) - settle_from >= grace_ms))) {
          done = true;
          done_ms = ms_since(launch);
        }
      }
    }
    std::this_thread::sleep_for(kSamplePeriod);
  }
  int status = -1;
  if (w != 0 && done) {
    ask_to_close(d, w);
    status = await_exit(pid, deadline);
  } else {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  std::printf(
      "viewable_ms=%.0f painted_ms=%.0f settled_ms=%.0f samples=%ld black_samples=%ld moves=%ld "
      "client=%d,%d,%dx%d outer=%d,%d,%dx%d off=%.1f,%.1f exit=%d%s%s\n",
      viewable_ms, painted_ms, done_ms, samples, black_samples, moves, last.client.x, last.client.y,
      last.client.w, last.client.h, last.outer.x, last.outer.y, last.outer.w, last.outer.h, off_x, off_y,
      status, done ? "" : " unsettled=", done ? "" : why.c_str());
  return done && centred && status == 0 ? 0 : 1;
}

int terminate_at_start(Display* d, char** program) {
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(wait_seconds()));
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(program[0], program);
    _exit(127);
  }
  Window w = 0;
  while (w == 0 && Clock::now() < deadline && waitpid(pid, nullptr, WNOHANG) == 0) {
    w = find_window(d, DefaultRootWindow(d), pid);
    if (w == 0) std::this_thread::sleep_for(kSamplePeriod);
  }
  XWindowAttributes a{};
  const bool viewable = w != 0 && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
  if (w != 0) kill(pid, SIGTERM);
  const int status = await_exit(pid, deadline);
  std::printf("window=%s viewable_at_term=%d exit=%d\n", w != 0 ? "found" : "none", viewable ? 1 : 0, status);
  return w != 0 && status == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: window_watch await-manager ewmh|redirect | watch FRAME PROGRAM...\n");
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) {
    std::fprintf(stderr, "window_watch: no display\n");
    return 2;
  }
  XSetErrorHandler(ignore_x_error);
  const std::string verb = argv[1];
  if (verb == "await-manager") {
    const bool ewmh = std::strcmp(argv[2], "ewmh") == 0;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(wait_seconds()));
    while (!manager_ready(d, ewmh)) {
      if (Clock::now() > deadline) return 1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
  }
  if (verb == "watch" && argc >= 4) return watch(d, argv[2], argv + 3);
  if (verb == "terminate") return terminate_at_start(d, argv + 2);
  std::fprintf(stderr, "window_watch: unknown use\n");
  return 2;
}
