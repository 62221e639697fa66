// Gamepad input behind an interface: an event queue and per-pad stick and button state.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <variant>

namespace quorvane::platform {

enum class GamepadAxis { LeftX, RightX };
enum class GamepadButton { South, DpadLeft, DpadRight };

class GamepadService {
 public:
  virtual ~GamepadService() = default;
  // Takes one pending event without waiting; false when none is left.
  virtual bool poll_event() = 0;
  virtual std::size_t pad_count() const = 0;
  virtual bool connected(std::size_t pad) const = 0;
  // In [-1, 1], negative to the left; 0 when the pad has no such axis.
  virtual float axis(std::size_t pad, GamepadAxis axis) const = 0;
  virtual bool button(std::size_t pad, GamepadButton button) const = 0;
};

// Starts SDL's game-controller back-end; the error text of SDL on failure.
std::variant<std::unique_ptr<GamepadService>, std::string> open_gamepad_service();

}  // namespace quorvane::platform
