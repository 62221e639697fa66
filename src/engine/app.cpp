/*
 * Releases the app's fields in listed order: game first, sound output before its sounds' samples,
 * trophy texture last.
 */
#include "engine/app.hpp"

#include "platform/audio_output.hpp"

namespace quorvane::engine {

App::~App() {
  playing.reset();
  sound_bank.output.reset();
  for (DecodedSound& sound : sound_bank.sounds) sound.samples.reset();
  gamepad.reset();
  update_receiver.reset();
  update_info.reset();
  trophy_image.reset();
  trophy_texture.reset();
}

}  // namespace quorvane::engine
