// Where the GUI sees the pointer: the window's own pointer state, not the desktop-wide one.
#pragma once

struct SDL_Window;

namespace quorvane::platform {

// Call after the SDL backend's NewFrame. The backend reads the desktop-wide pointer, which SDL on
// X11 refreshes only on raw device motion; pointers moved by XTest, VNC or remote desktops raise
// none, so hover would stay where the last click was. The window's own pointer state follows its
// motion events from every kind of pointer. While the pointer is elsewhere (and no drag holds it
// captured) the GUI sees no pointer at all, so nothing stays hovered.
void take_gui_pointer_from_window(SDL_Window* window);

}  // namespace quorvane::platform
