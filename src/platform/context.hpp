// What the shell hands the program each frame: the input as plain data, a list of commands
// that the shell carries out after the frame, and the texture store.
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/geometry.hpp"
#include "platform/texture_store.hpp"

struct ImGuiContext;

namespace quorvane::platform {

// Logical keys (what the keyboard layout makes of a key), only those the program reads.
enum class Key : std::uint8_t { Escape, Space, M, Enter, ArrowLeft, ArrowRight, Count };
inline constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Count);

struct FrameInput {
  double time = 0.0;                   // seconds since the shell started
  std::bitset<kKeyCount> pressed;      // at least one key-down event this frame, repeats included
  std::bitset<kKeyCount> held;         // keys down at this frame
  bool ctrl = false;                   // Ctrl in the frame's modifier state
  Rect content_rect;                   // the window's usable area in points
  std::optional<Vec2> monitor_size;    // of the window's monitor, in points
  std::optional<Rect> outer_rect;      // the window's outer rectangle on the desktop
};

struct SetFullscreen {
  bool on = false;
  friend bool operator==(const SetFullscreen&, const SetFullscreen&) = default;
};
struct SetCursorVisible {
  bool visible = true;
  friend bool operator==(const SetCursorVisible&, const SetCursorVisible&) = default;
};
struct MoveWindow {  // outer position on the desktop
  Vec2 position;
  friend bool operator==(const MoveWindow&, const MoveWindow&) = default;
};
struct CloseWindow {
  friend bool operator==(const CloseWindow&, const CloseWindow&) = default;
};
struct OpenUrl {  // in the default browser; the shell only passes http and https addresses on
  std::string url;
  friend bool operator==(const OpenUrl&, const OpenUrl&) = default;
};
struct RepaintAfter {
  double seconds = 0.0;
  friend bool operator==(const RepaintAfter&, const RepaintAfter&) = default;
};

using Command = std::variant<SetFullscreen, SetCursorVisible, MoveWindow, CloseWindow, OpenUrl, RepaintAfter>;

struct Context {
  FrameInput input;
  std::vector<Command> commands;
  TextureStore* textures = nullptr;
  ImGuiContext* imgui = nullptr;

  bool key_pressed(Key key) const { return input.pressed.test(static_cast<std::size_t>(key)); }
  bool key_held(Key key) const { return input.held.test(static_cast<std::size_t>(key)); }
  bool ctrl() const { return input.ctrl; }
  void send(Command command) { commands.push_back(std::move(command)); }
  void request_repaint(double seconds) { send(RepaintAfter{seconds}); }
};

// The command that centres the window on its monitor: the outer position becomes half the
// difference between the monitor size and the outer size. None while either is unknown or the
// monitor is not larger than 1 x 1 point.
std::optional<Command> centre_window_command(const FrameInput& input);

// Only web addresses are handed to the system; anything else is refused.
bool is_web_url(const std::string& url);

}  // namespace quorvane::platform
