// The program's one application object: everything a run keeps lives here.
#pragma once

#include <memory>
#include <optional>

#include "engine/playing_state.hpp"
#include "engine/settings.hpp"
#include "engine/sounds.hpp"
#include "online/update_channel.hpp"
#include "platform/context.hpp"
#include "platform/gamepad.hpp"
#include "platform/image.hpp"
#include "platform/texture_store.hpp"

namespace quorvane::engine {

struct App {
  App() = default;
  App(const App&) = delete;
  App& operator=(const App&) = delete;
  // Lets go of the fields in the order they are listed, where C++ would take them in reverse: the
  // game and its texture before the sound bank, the bank's output before its sounds, the trophy
  // texture last of all. The shell destroys the app while its GL context is still current.
  ~App() {
    playing.reset();
    release_sound_bank(sound_bank);
    gamepad.reset();
    update_receiver.reset();
    update_info.reset();
    trophy_image.reset();
    trophy_texture.reset();
  }

  std::optional<PlayingState> playing;
  SoundBank sound_bank;
  std::unique_ptr<platform::GamepadService> gamepad;  // absent when the back-end failed
  std::optional<online::UpdateReceiver> update_receiver;
  std::optional<online::UpdateInfo> update_info;
  std::optional<platform::RgbaImage> trophy_image;  // premultiplied, 64 x 64
  std::optional<platform::TextureHandle> trophy_texture;
  Settings settings;
  bool usage_stats_consent = true;
  bool usage_stats_sent = false;
  bool window_centred = false;
  bool square_size_initialised = false;
  bool bold_titles = false;
  Screen screen = Screen::Menu;
};

}  // namespace quorvane::engine
