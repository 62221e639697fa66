// The system's default playback device, run by the mixer from SDL's audio thread.
#pragma once

#include <SDL_audio.h>

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "platform/mixer.hpp"

namespace quorvane::platform {

// The open device. Its callback reads the mixer through `mixer`, the stream's own handle.
struct AudioStream {
  SDL_AudioDeviceID device = 0;
  bool holds_audio_subsystem = false;
  std::shared_ptr<Mixer> mixer;
};

struct AudioOutput {
  AudioOutput() = default;
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;
  ~AudioOutput();  // the stream first, then the mixer

  AudioStream stream;
  std::shared_ptr<Mixer> mixer;  // where sounds are added
};

// Opens the default playback device in 32-bit float, taking the rate, channel count and buffer
// size that SDL gives; SDL's error text on failure. Starts SDL's audio subsystem as needed. It
// asks for the device's own channels and rate; a count or rate given here is asked for instead
// (tests reach outputs this machine lacks so), and SDL may still give another.
std::variant<std::unique_ptr<AudioOutput>, std::string> open_default_audio_output(
    std::uint16_t channels = 0, std::uint32_t sample_rate = 0);

}  // namespace quorvane::platform
