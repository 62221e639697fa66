#include "platform/gamepad.hpp"

#include <SDL.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace quorvane::platform {

namespace {

// SDL's game controllers, in SDL's device order. Joystick events are taken from SDL's queue only in
// their own range, so the shell's event loop keeps every other event.
class SdlGamepadService final : public GamepadService {
 public:
  SdlGamepadService() = default;
  SdlGamepadService(const SdlGamepadService&) = delete;
  SdlGamepadService& operator=(const SdlGamepadService&) = delete;
  ~SdlGamepadService() override {
    for (const Pad& pad : pads_) SDL_GameControllerClose(pad.controller);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }

  bool poll_event() override {
    if (!draining_) {
      // Reads the devices and queues their events without pumping the window's events.
      SDL_GameControllerUpdate();
      draining_ = true;
    }
    SDL_Event event;
    const int taken = SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_JOYAXISMOTION, SDL_CONTROLLERSENSORUPDATE);
    if (taken > 0) return true;
    draining_ = false;
    sync_pads();
    return false;
  }

  std::size_t pad_count() const override { return pads_.size(); }

  bool connected(std::size_t pad) const override {
    return pad < pads_.size() && SDL_GameControllerGetAttached(pads_[pad].controller) == SDL_TRUE;
  }

  float axis(std::size_t pad, GamepadAxis axis) const override {
    if (pad >= pads_.size()) return 0.0f;
    const SDL_GameControllerAxis which =
        axis == GamepadAxis::LeftX ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_RIGHTX;
    SDL_GameController* controller = pads_[pad].controller;
    if (SDL_GameControllerHasAxis(controller, which) != SDL_TRUE) return 0.0f;
    const Sint16 raw = SDL_GameControllerGetAxis(controller, which);
    // Symmetric, so that equal pushes either way have equal magnitudes; -32768 is clamped.
    return std::max(-1.0f, static_cast<float>(raw) / 32767.0f);
  }

  bool button(std::size_t pad, GamepadButton button) const override {
    if (pad >= pads_.size()) return false;
    SDL_GameControllerButton which = SDL_CONTROLLER_BUTTON_A;
    switch (button) {
      case GamepadButton::South:
        which = SDL_CONTROLLER_BUTTON_A;  // by place, not by label: see open_gamepad_service
        break;
      case GamepadButton::DpadLeft:
        which = SDL_CONTROLLER_BUTTON_DPAD_LEFT;
        break;
      case GamepadButton::DpadRight:
        which = SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
        break;
    }
    return SDL_GameControllerGetButton(pads_[pad].controller, which) == 1;
  }

 private:
  struct Pad {
    SDL_JoystickID id;
    SDL_GameController* controller;
  };

  // Opens the controllers that appeared and closes those that went, keeping SDL's order.
  void sync_pads() {
    std::vector<Pad>& next = scratch_;
    next.clear();
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
      if (SDL_IsGameController(index) != SDL_TRUE) continue;
      const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
      SDL_GameController* controller = nullptr;
      for (Pad& pad : pads_) {
        if (pad.id == id && pad.controller != nullptr) {
          controller = std::exchange(pad.controller, nullptr);
          break;
        }
      }
      if (controller == nullptr) controller = SDL_GameControllerOpen(index);
      if (controller != nullptr) next.push_back(Pad{id, controller});
    }
    for (const Pad& pad : pads_) {
      if (pad.controller != nullptr) SDL_GameControllerClose(pad.controller);
    }
    pads_.swap(next);
  }

  std::vector<Pad> pads_;
  std::vector<Pad> scratch_;  // reused so that a frame allocates nothing
  bool draining_ = false;
};

}  // namespace

std::variant<std::unique_ptr<GamepadService>, std::string> open_gamepad_service() {
  // The launch button is the lower face button on every pad. SDL names face buttons by their
  // printed labels unless told otherwise, and a Nintendo pad prints "A" on its right-hand button;
  // by place, SDL's A is always the lower one. The mappings that depend on this are chosen when
  // the subsystem starts, so the hint comes first, and it overrides the environment as well.
  SDL_SetHintWithPriority(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0", SDL_HINT_OVERRIDE);
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return std::string(SDL_GetError());
  return std::unique_ptr<GamepadService>(std::make_unique<SdlGamepadService>());
}

}  // namespace quorvane::platform
