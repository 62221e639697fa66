// The system's default playback device, run by the mixer from SDL's audio thread.
#pragma once

#include <SDL_audio.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/mixer.hpp"

namespace quorvane::platform {

// The open device. Its callback reads the mixer through `mixer`, the stream's own handle. Only
// the audio thread (audio_thread.hpp) touches it.
struct AudioStream {
  SDL_AudioDeviceID device = 0;
  bool holds_audio_subsystem = false;
  std::shared_ptr<Mixer> mixer;
};

struct AudioOutput {
  AudioOutput() = default;
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;
  ~AudioOutput();  // the stream first, closed on the audio thread, then the mixer

  std::shared_ptr<AudioStream> stream;  // shared with the audio thread's close, which may be late
  std::shared_ptr<Mixer> mixer;         // where sounds are added
};

struct AudioFormat {
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;
};

// SDL 2.26 opens no device of more than 8 channels, whatever a device reports (PulseAudio and
// PipeWire sinks can have 32); the sound server mixes 8 down onto a wider device.
inline constexpr std::uint16_t kMaxOpenedChannels = 8;

// What to ask of a device that reports `reported` (nothing when its driver cannot tell): its own
// channels and rate, within what SDL opens.
AudioFormat format_to_ask(std::optional<AudioFormat> reported);

// Opens the default playback device in 32-bit float, asking format_to_ask of what the device
// reports and taking the rate, channel count and buffer size that SDL gives; a reason on failure.
// A format given stands in for the device's report (tests reach outputs this machine lacks so).
// The opening runs on the audio thread and is waited for kAudioAnswerBound at most: an output
// that does not answer by then is given up, and no later opening is tried while it still hangs.
std::variant<std::unique_ptr<AudioOutput>, std::string> open_default_audio_output(
    std::optional<AudioFormat> reported = std::nullopt);

}  // namespace quorvane::platform
