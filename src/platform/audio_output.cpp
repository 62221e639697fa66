#include "platform/audio_output.hpp"

#include <SDL.h>

#include <climits>
#include <cstdint>

namespace quorvane::platform {
namespace {

// Asked for when the driver cannot tell the device's own format.
constexpr int kFallbackRate = 48000;
constexpr int kFallbackChannels = 2;
// About 10 ms at 48 kHz: a hit is heard with the frame that caused it.
constexpr Uint16 kWantedFrames = 512;

void run_mixer(void* userdata, Uint8* buffer, int length) {
  Mixer& mixer = *static_cast<AudioStream*>(userdata)->mixer;
  const std::size_t frames = static_cast<std::size_t>(length) / (sizeof(float) * mixer.channels);
  mixer_mix(mixer, reinterpret_cast<float*>(buffer), frames);
}

// Closes the device (which waits for a running callback and silences every sound still
// playing), then lets go of the audio subsystem. Prints nothing.
void close_audio_stream(AudioStream& stream) {
  if (stream.device != 0) SDL_CloseAudioDevice(stream.device);
  stream.device = 0;
  if (stream.holds_audio_subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  stream.holds_audio_subsystem = false;
  stream.mixer.reset();
}

}  // namespace

AudioOutput::~AudioOutput() {
  close_audio_stream(stream);
  mixer.reset();
}

std::variant<std::unique_ptr<AudioOutput>, std::string> open_default_audio_output(std::uint16_t channels,
                                                                                  std::uint32_t sample_rate) {
  // Reads SDL_AUDIODRIVER afresh whenever no one else holds the subsystem.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return std::string(SDL_GetError());
  auto output = std::make_unique<AudioOutput>();
  output->stream.holds_audio_subsystem = true;

  SDL_AudioSpec wanted{};
  SDL_AudioSpec preferred{};
  const bool known = SDL_GetDefaultAudioInfo(nullptr, &preferred, 0) == 0;
  wanted.freq = known && preferred.freq > 0 ? preferred.freq : kFallbackRate;
  wanted.channels = known && preferred.channels > 0 ? preferred.channels : kFallbackChannels;
  if (sample_rate > 0 && sample_rate <= INT_MAX) wanted.freq = static_cast<int>(sample_rate);
  if (channels > 0 && channels <= UINT8_MAX) wanted.channels = static_cast<Uint8>(channels);
  wanted.format = AUDIO_F32SYS;
  wanted.samples = kWantedFrames;
  wanted.callback = run_mixer;
  wanted.userdata = &output->stream;  // stays put: the output lives on the heap

  SDL_AudioSpec given{};
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(
      nullptr, 0, &wanted, &given,
      SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device == 0) {
    std::string error = SDL_GetError();
    close_audio_stream(output->stream);
    return error;
  }
  output->stream.device = device;
  output->mixer = std::make_shared<Mixer>(given.channels, static_cast<std::uint32_t>(given.freq));
  output->stream.mixer = output->mixer;
  // The device opens paused, so the callback cannot run before the mixer is in place.
  SDL_PauseAudioDevice(device, 0);
  return output;
}

}  // namespace quorvane::platform
