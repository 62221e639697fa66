// The sound mixer that the audio device's callback runs: every playing voice converted to the
// device's channels and rate and summed. It needs no device, so it runs in tests as is.
#pragma once

#include <SDL_audio.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

namespace quorvane::platform {

// Interleaved 32-bit float samples shared between the sound table and the voices playing them.
using SharedSamples = std::shared_ptr<const std::vector<float>>;

// One sound being played: its own reference to the samples, where it is, and its converter.
struct Voice {
  SharedSamples samples;
  std::uint64_t position = 0;  // next sample to hand to the converter
  std::uint16_t channels = 1;
  SDL_AudioStream* converter = nullptr;
  std::size_t piece_frames = 0;   // input frames handed to the converter at a time
  std::uint64_t frames_left = 0;  // output frames still to deliver: the sound's length at the mixer's rate
  Voice() = default;
  Voice(const Voice&) = delete;
  Voice& operator=(const Voice&) = delete;
  ~Voice();
};

struct Mixer {
  // `frames_per_pass`: the device's buffer length; longer passes are mixed in pieces of it.
  Mixer(std::uint16_t channels, std::uint32_t sample_rate, std::size_t frames_per_pass);
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  std::uint16_t channels;
  std::uint32_t sample_rate;

  // Only `lock` guards what the two threads share: voices queued by the main thread, and voices
  // that have ended, handed back so that the audio thread never frees memory. List nodes move
  // between the lists by splicing, which allocates nothing.
  std::mutex lock;
  std::list<Voice> queued;
  std::list<Voice> retired;
  std::atomic<std::size_t> live{0};  // queued or playing

  // The audio thread's own.
  std::list<Voice> playing;
  std::list<Voice> ended;
  std::vector<float> scratch;  // one converter read
};

// Queues a play of the sound from its first sample, converted to the mixer's format; it starts
// with the next pass. Returns false when no converter could be made (the sound is not played).
bool mixer_add(Mixer& mixer, SharedSamples samples, std::uint16_t channels, std::uint32_t sample_rate);

// One pass of the audio thread: writes `frames` frames of the mixer's format into `out`, the sum
// of every voice clamped to [-1, 1] (silence when none plays), and drops the voices that ended.
void mixer_mix(Mixer& mixer, float* out, std::size_t frames);

// Voices queued or playing, for the main thread; ended voices are not counted.
std::size_t mixer_voice_count(Mixer& mixer);

}  // namespace quorvane::platform
