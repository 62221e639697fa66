#include "platform/gui_pointer.hpp"

#include <SDL.h>
#include <imgui.h>

#include <cfloat>

namespace quorvane::platform {

void take_gui_pointer_from_window(SDL_Window* window) {
  ImGuiIO& io = ImGui::GetIO();
  // A drag captures the pointer, and the window keeps the pointer's focus until the drag ends,
  // with positions that may lie outside it.
  if (SDL_GetMouseFocus() != window) {
    io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    return;
  }
  int x = 0;
  int y = 0;
  SDL_GetMouseState(&x, &y);
  io.MousePos = ImVec2(static_cast<float>(x), static_cast<float>(y));
}

}  // namespace quorvane::platform
