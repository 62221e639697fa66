// Test signals for the mixer: tones to convert and ways of playing a sound through to its end.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "platform/mixer.hpp"

namespace quorvane::testing {

inline platform::SharedSamples shared(std::vector<float> samples) {
  return std::make_shared<const std::vector<float>>(std::move(samples));
}

// The same sine of level 0.5 on every channel.
inline std::vector<float> tone(double frequency, std::uint32_t rate, std::size_t frames,
                               std::uint16_t channels) {
  std::vector<float> samples(frames * channels);
  for (std::size_t f = 0; f < frames; ++f) {
    const float value = 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * frequency * f / rate));
    for (std::uint16_t c = 0; c < channels; ++c) samples[f * channels + c] = value;
  }
  return samples;
}

// Frames mixed, one at a time, until no voice is left: how long a sound lasts on the mixer.
inline std::vector<float> mix_until_silent(platform::Mixer& mixer) {
  std::vector<float> out;
  std::vector<float> frame(mixer.channels);
  while (platform::mixer_voice_count(mixer) > 0) {
    platform::mixer_mix(mixer, frame.data(), 1);
    out.insert(out.end(), frame.begin(), frame.end());
  }
  return out;
}

// How closely one channel of a converted tone follows the ideal tone, away from `edge` frames at
// each end: its largest step between two frames and its largest distance from `ideal(frame)`.
struct ToneFit {
  double largest_step = 0.0;
  std::size_t step_at = 0;
  double largest_miss = 0.0;
  std::size_t miss_at = 0;
};

template <class Ideal>
ToneFit fit_tone(const std::vector<float>& out, std::uint16_t channels, std::uint16_t channel,
                 std::size_t edge, Ideal ideal) {
  ToneFit fit;
  const std::size_t frames = out.size() / channels;
  for (std::size_t f = edge; f + edge < frames; ++f) {
    const double value = out[f * channels + channel];
    const double step = std::abs(out[(f + 1) * channels + channel] - value);
    if (step > fit.largest_step) {
      fit.largest_step = step;
      fit.step_at = f;
    }
    const double miss = std::abs(value - ideal(static_cast<double>(f)));
    if (miss > fit.largest_miss) {
      fit.largest_miss = miss;
      fit.miss_at = f;
    }
  }
  return fit;
}

}  // namespace quorvane::testing
