// The sound mixer that the audio device's callback runs: every playing voice, already in the
// device's channels and rate, summed. It needs no device, so it runs in tests as is.
#pragma once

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

// One sound being played: its own reference to samples in the mixer's format, and where it is.
struct Voice {
  SharedSamples samples;
  std::size_t position = 0;  // next sample to mix
  std::size_t end = 0;       // just past the last whole frame
};

// A sound converted once to the mixer's format, so that playing it converts nothing.
struct PreparedSound {
  SharedSamples source;  // held, so that its address names this sound and no other
  std::uint16_t channels = 1;
  std::uint32_t sample_rate = 1;
  SharedSamples converted;  // empty when SDL could not convert it: it is not tried again
};

struct Mixer {
  // A channel count or rate of 0 is taken as 1: frames and conversions are counted by dividing by both.
  Mixer(std::uint16_t channels, std::uint32_t sample_rate);
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  std::uint16_t channels;
  std::uint32_t sample_rate;

  // The main thread's own: read and written only by mixer_prepare and mixer_add.
  std::vector<PreparedSound> prepared;

  // Besides the count `live`, `lock` guards all that the two threads share: voices queued by the main thread,
  // and voices that have ended, handed back so that the audio thread never frees memory. List nodes move
  // between the lists by splicing, which allocates nothing.
  std::mutex lock;
  std::list<Voice> queued;
  std::list<Voice> retired;
  std::atomic<std::size_t> live{0};  // queued or playing

  // The audio thread's own.
  std::list<Voice> playing;
  std::list<Voice> ended;
};

// Converts the sound to the mixer's channels and rate in one piece, on the caller's thread, and
// keeps the copy for every later play of the same samples. Any channel count from 1 to 8 and any
// rate SDL takes convert. A sound already in the mixer's format needs nothing. False when SDL
// cannot convert it; SDL_GetError() then says why, after the first attempt only: the failure is
// kept like a copy.
bool mixer_prepare(Mixer& mixer, SharedSamples samples, std::uint16_t channels, std::uint32_t sample_rate);

// Queues a play of the sound from its first sample; it starts with the next pass. A sound in the
// mixer's format or prepared for it costs one reference; any other is prepared first, on the
// caller's thread. Returns false when it cannot be converted (the sound is not played). Main
// thread only, like mixer_prepare.
bool mixer_add(Mixer& mixer, const SharedSamples& samples, std::uint16_t channels, std::uint32_t sample_rate);

// One pass of the audio thread: writes `frames` frames of the mixer's format into `out`, the sum
// of every voice clamped to [-1, 1] (silence when none plays), and drops the voices that ended.
// Allocates, frees and converts nothing.
void mixer_mix(Mixer& mixer, float* out, std::size_t frames);

// Voices queued or playing, for the main thread; ended voices are not counted.
std::size_t mixer_voice_count(Mixer& mixer);

}  // namespace quorvane::platform
