#include "platform/audio_output.hpp"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "platform/audio_thread.hpp"
#include "platform/pulse_server.hpp"

namespace quorvane::platform {
namespace {

// Asked for when the driver cannot tell the device's own format.
constexpr int kFallbackRate = 48000;
constexpr int kFallbackChannels = 2;
// About 10 ms at 48 kHz: a hit is heard with the frame that caused it.
constexpr Uint16 kWantedFrames = 512;

using Opened = std::variant<std::unique_ptr<AudioOutput>, std::string>;

std::string no_answer_reason() {
  return "le système audio n'a pas répondu en " + std::to_string(kAudioAnswerBound.count() / 1000) + " s";
}

void run_mixer(void* userdata, Uint8* buffer, int length) {
  Mixer& mixer = *static_cast<AudioStream*>(userdata)->mixer;
  const std::size_t frames = static_cast<std::size_t>(length) / (sizeof(float) * mixer.channels);
  mixer_mix(mixer, reinterpret_cast<float*>(buffer), frames);
}

// Closes the device (which waits for a running callback and silences every sound still
// playing), then lets go of the audio subsystem. Prints nothing. On the audio thread.
void close_audio_stream(AudioStream& stream) {
  if (stream.device != 0) SDL_CloseAudioDevice(stream.device);
  stream.device = 0;
  if (stream.holds_audio_subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  stream.holds_audio_subsystem = false;
  stream.mixer.reset();
}

// SDL tries its PulseAudio driver first unless told to use others.
bool sdl_may_use_pulseaudio() {
  const char* drivers = SDL_GetHint(SDL_HINT_AUDIODRIVER);  // the environment's, when set there
  return drivers == nullptr || drivers[0] == '\0' || std::strstr(drivers, "pulse") != nullptr;
}

// The whole opening, on the audio thread.
Opened open_here(std::optional<AudioFormat> stand_in, std::chrono::steady_clock::time_point deadline) {
  if (sdl_may_use_pulseaudio()) {
    switch (ask_pulse_server(deadline)) {
      case PulseServerState::NoOutput:
        return std::string("le serveur de son n'a aucune sortie");
      case PulseServerState::NoAnswer:
        return no_answer_reason();
      case PulseServerState::Unreached:
      case PulseServerState::Usable:
        break;
    }
  }
  // Reads SDL_AUDIODRIVER afresh whenever no one else holds the subsystem.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return std::string(SDL_GetError());
  auto output = std::make_unique<AudioOutput>();
  output->stream = std::make_shared<AudioStream>();
  AudioStream& stream = *output->stream;
  stream.holds_audio_subsystem = true;

  std::optional<AudioFormat> reported = stand_in;
  SDL_AudioSpec preferred{};
  if (!reported && SDL_GetDefaultAudioInfo(nullptr, &preferred, 0) == 0) {
    reported =
        AudioFormat{preferred.channels, preferred.freq > 0 ? static_cast<std::uint32_t>(preferred.freq) : 0};
  }
  const AudioFormat asked = format_to_ask(reported);
  SDL_AudioSpec wanted{};
  wanted.freq = static_cast<int>(asked.sample_rate);
  wanted.channels = static_cast<Uint8>(asked.channels);
  wanted.format = AUDIO_F32SYS;
  wanted.samples = kWantedFrames;
  wanted.callback = run_mixer;
  wanted.userdata = &stream;  // stays put: the stream lives on the heap until it is closed

  SDL_AudioSpec given{};
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(
      nullptr, 0, &wanted, &given,
      SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device == 0) {
    std::string error = SDL_GetError();
    close_audio_stream(stream);
    return error;
  }
  stream.device = device;
  output->mixer = std::make_shared<Mixer>(given.channels, static_cast<std::uint32_t>(given.freq));
  stream.mixer = output->mixer;
  // The device opens paused, so the callback cannot run before the mixer is in place.
  SDL_PauseAudioDevice(device, 0);
  return output;
}

// One opening, shared with the audio thread. The caller waits for the audio thread to come to it
// (behind a close, which can take a second or two on some servers), then for the opening itself;
// past either bound it gives the opening up, and the audio thread, finding it given up, skips it
// or closes what it opened.
struct OpenAttempt {
  std::mutex lock;
  std::condition_variable changed;
  std::optional<std::chrono::steady_clock::time_point> started;
  bool given_up = false;
  std::optional<Opened> outcome;
};

// Openings given up while they ran: until each ends, SDL is asked nothing more.
std::mutex hanging_lock;
int hanging_openings = 0;

bool an_opening_hangs() {
  std::lock_guard<std::mutex> held(hanging_lock);
  return hanging_openings > 0;
}

void count_hanging(int change) {
  std::lock_guard<std::mutex> held(hanging_lock);
  hanging_openings += change;
}

const char* const kStillHanging = "le système audio ne répond toujours pas à une demande précédente";

}  // namespace

AudioOutput::~AudioOutput() {
  if (stream) {
    // A close that overruns goes on there, holding the stream and, through it, the mixer.
    run_on_audio_thread([closing = std::move(stream)] { close_audio_stream(*closing); }, kAudioAnswerBound);
  }
  mixer.reset();
}

AudioFormat format_to_ask(std::optional<AudioFormat> reported) {
  AudioFormat asked{kFallbackChannels, kFallbackRate};
  if (reported && reported->channels > 0) asked.channels = std::min(reported->channels, kMaxOpenedChannels);
  if (reported && reported->sample_rate > 0 && reported->sample_rate <= INT_MAX)
    asked.sample_rate = reported->sample_rate;
  return asked;
}

Opened open_default_audio_output(std::optional<AudioFormat> reported) {
  // SDL's audio calls must not run beside one another, and a hung one may never return: while an
  // opening given up still runs, nothing more is asked of SDL.
  if (an_opening_hangs()) return std::string(kStillHanging);
  auto attempt = std::make_shared<OpenAttempt>();
  post_to_audio_thread([attempt, reported] {
    std::chrono::steady_clock::time_point deadline;
    {
      std::lock_guard<std::mutex> held(attempt->lock);
      if (attempt->given_up) return;
      attempt->started = std::chrono::steady_clock::now();
      deadline = *attempt->started + kAudioAnswerBound;
    }
    attempt->changed.notify_all();
    Opened opened = open_here(reported, deadline);
    bool given_up = false;
    {
      std::lock_guard<std::mutex> held(attempt->lock);
      given_up = attempt->given_up;
      if (!given_up) attempt->outcome = std::move(opened);
    }
    attempt->changed.notify_all();
    // A late output goes here, on this thread, and closes at once.
    if (given_up) count_hanging(-1);
  });

  std::unique_lock<std::mutex> held(attempt->lock);
  const auto asked = std::chrono::steady_clock::now();
  if (!attempt->changed.wait_until(held, asked + kAudioAnswerBound,
                                   [&] { return attempt->started.has_value(); })) {
    attempt->given_up = true;  // never started: the audio thread will skip it
    return std::string(kStillHanging);
  }
  const auto deadline = *attempt->started + kAudioAnswerBound;
  if (attempt->changed.wait_until(held, deadline, [&] { return attempt->outcome.has_value(); }))
    return std::move(*attempt->outcome);
  attempt->given_up = true;
  count_hanging(+1);
  return no_answer_reason();
}

}  // namespace quorvane::platform
