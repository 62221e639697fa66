/*
 * Maps SDL key-down and key-up events onto bits of the frame's pressed and held sets; other events
 * and unlisted keys change nothing.
 */
#include "platform/keys.hpp"

#include <optional>

namespace quorvane::platform {

namespace {

std::optional<Key> logical_key(SDL_Keycode code) {
  switch (code) {
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_m:
      return Key::M;
    case SDLK_RETURN:
    // The main Return key and the keypad Enter both count as Enter.
    case SDLK_KP_ENTER:
      return Key::Enter;
    case SDLK_LEFT:
      return Key::ArrowLeft;
    case SDLK_RIGHT:
      return Key::ArrowRight;
    default:
      return std::nullopt;
  }
}

}  // namespace

void track_key_event(const SDL_Event& event, FrameInput& input) {
  if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return;
  const std::optional<Key> key = logical_key(event.key.keysym.sym);
  if (!key) return;
  // The Key value is used as the bit index.
  const auto index = static_cast<std::size_t>(*key);
  if (event.type == SDL_KEYDOWN) {
    input.pressed.set(index);  // repeats count like the first press
    input.held.set(index);
  } else {
    // Release clears only held, so a press and release within one frame still shows in pressed.
    input.held.reset(index);
  }
}

}  // namespace quorvane::platform
