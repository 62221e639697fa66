/*
 * Sets the X11 background pixel of an SDL window from an 8-bit RGB colour, packing each channel
 * into the bit field its visual's mask gives. When SDL reports no X11 window, or the build lacks
 * the X11 driver, nothing happens.
 */
#include "platform/window_background.hpp"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace quorvane::platform {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// One channel scaled into the bits of its mask.
unsigned long channel_bits(std::uint8_t value, unsigned long mask) {
  // ctzl of zero is undefined, so an empty mask gives no bits. The value is scaled to the mask's
  // range with rounding: for mask 0xF800 the shift is 11 and the range 31, and 128 gives
  // (128*31+127)/255 = 16, placed from bit 11.
  if (mask == 0) return 0;
  const int shift = __builtin_ctzl(mask);
  const unsigned long range = mask >> shift;
  return ((static_cast<unsigned long>(value) * range + 127) / 255) << shift;
}
#endif

}  // namespace

void set_window_background(SDL_Window* window, Rgb8 colour) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  const Window x11_window = info.info.x11.window;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, x11_window, &attributes) == 0 || attributes.visual == nullptr) return;
  const Visual* visual = attributes.visual;
  // Colour masks are those of a true-colour visual, which a GL window has.
  if (visual->red_mask == 0 || visual->green_mask == 0 || visual->blue_mask == 0) return;
  XSetWindowBackground(display, x11_window,
                       channel_bits(colour.r, visual->red_mask) | channel_bits(colour.g, visual->green_mask) |
                           channel_bits(colour.b, visual->blue_mask));
  // Sends the request now instead of leaving it queued until some later call flushes.
  XFlush(display);
#else
  (void)window;
  (void)colour;
#endif
}

}  // namespace quorvane::platform
