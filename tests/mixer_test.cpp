#include "platform/mixer.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

#include "support/mixer_signals.hpp"

namespace quorvane::platform {
namespace {

using quorvane::testing::mix_until_silent;
using quorvane::testing::shared;
using quorvane::testing::tone;

// Distinct, quiet values so that sums never reach the clamp.
std::vector<float> ramp(std::size_t frames, std::uint16_t channels) {
  std::vector<float> samples(frames * channels);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.001f * static_cast<float>(i % 300) - 0.15f;
  return samples;
}

// Runs passes of `pass_frames` until `frames` frames have been mixed.
std::vector<float> mix_frames(Mixer& mixer, std::size_t frames, std::size_t pass_frames) {
  std::vector<float> out(frames * mixer.channels);
  for (std::size_t done = 0; done < frames; done += pass_frames) {
    const std::size_t count = std::min(pass_frames, frames - done);
    mixer_mix(mixer, out.data() + done * mixer.channels, count);
  }
  return out;
}

// Rising zero crossings per second over the middle of one channel, away from the edges.
double dominant_frequency(const std::vector<float>& out, std::uint16_t channels, std::uint16_t channel,
                          std::uint32_t rate) {
  const std::size_t frames = out.size() / channels;
  const std::size_t first = frames / 10;
  const std::size_t last = frames - frames / 10;
  std::size_t crossings = 0;
  for (std::size_t f = first + 1; f < last; ++f) {
    if (out[(f - 1) * channels + channel] < 0.0f && out[f * channels + channel] >= 0.0f) ++crossings;
  }
  return crossings * static_cast<double>(rate) / static_cast<double>(last - first);
}

TEST(Mixer, OneSoundInTheMixersFormatComesOutUnchanged) {
  // Pass sizes below, at and above the mixer's own pass size: the mixer cuts long passes itself.
  for (const std::size_t pass : {1u, 64u, 1000u}) {
    SCOPED_TRACE(pass);
    Mixer mixer(2, 48000);
    const std::vector<float> sound = ramp(700, 2);
    ASSERT_TRUE(mixer_add(mixer, shared(sound), 2, 48000));
    const std::vector<float> out = mix_frames(mixer, 900, pass);
    for (std::size_t i = 0; i < sound.size(); ++i) ASSERT_FLOAT_EQ(out[i], sound[i]) << "sample " << i;
    for (std::size_t i = sound.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << "sample " << i;
    EXPECT_EQ(mixer_voice_count(mixer), 0u);
  }
}

TEST(Mixer, NothingPlayingGivesSilence) {
  Mixer mixer(2, 48000);
  std::vector<float> out(256 * 2, 0.7f);
  mixer_mix(mixer, out.data(), 256);
  for (const float sample : out) ASSERT_EQ(sample, 0.0f);
}

TEST(Mixer, OverlappingPlaysSumAndEachStartsFromItsFirstSample) {
  Mixer mixer(2, 48000);
  const std::vector<float> sound = ramp(1000, 2);
  const SharedSamples samples = shared(sound);
  const std::size_t offset = 240;  // the second play starts a few milliseconds later

  ASSERT_TRUE(mixer_add(mixer, samples, 2, 48000));
  std::vector<float> out = mix_frames(mixer, offset, 100);
  ASSERT_TRUE(mixer_add(mixer, samples, 2, 48000));
  EXPECT_EQ(mixer_voice_count(mixer), 2u);
  const std::vector<float> rest = mix_frames(mixer, 1400 - offset, 100);
  out.insert(out.end(), rest.begin(), rest.end());

  for (std::size_t i = 0; i < out.size(); ++i) {
    float expected = 0.0f;
    if (i < sound.size()) expected += sound[i];
    if (i >= offset * 2 && i - offset * 2 < sound.size()) expected += sound[i - offset * 2];
    ASSERT_NEAR(out[i], expected, 1e-6f) << "sample " << i;
  }
  EXPECT_EQ(mixer_voice_count(mixer), 0u);
}

TEST(Mixer, SumIsClampedToTheUnitRange) {
  Mixer mixer(1, 48000);
  const SharedSamples loud = shared({0.8f, -0.8f, 0.3f});
  ASSERT_TRUE(mixer_add(mixer, loud, 1, 48000));
  ASSERT_TRUE(mixer_add(mixer, loud, 1, 48000));
  const std::vector<float> out = mix_frames(mixer, 3, 3);
  EXPECT_EQ(out, (std::vector<float>{1.0f, -1.0f, 0.6f}));
}

struct Conversion {
  std::uint16_t sound_channels;
  std::uint32_t sound_rate;
  std::uint16_t mixer_channels;
  std::uint32_t mixer_rate;
};

// The first row is the miss sound (mono at 76,194 Hz) on a common stereo output.
const Conversion kConversions[] = {
    {1, 76194, 2, 48000}, {2, 44100, 2, 48000}, {2, 48000, 1, 44100},
    {1, 22050, 6, 96000}, {2, 44100, 2, 22050},
};

::testing::Message describe(const Conversion& c) {
  return ::testing::Message() << c.sound_channels << " ch " << c.sound_rate << " Hz into " << c.mixer_channels
                              << " ch " << c.mixer_rate << " Hz";
}

// Frames of one channel from the first to the last at half its peak or more: how long a steady
// sound lasts once converted, edges included.
struct Extent {
  std::size_t first = 0;
  std::size_t length = 0;
};
Extent loud_extent(const std::vector<float>& out, std::uint16_t channels, std::uint16_t channel) {
  float peak = 0.0f;
  for (std::size_t f = 0; f < out.size() / channels; ++f)
    peak = std::max(peak, std::abs(out[f * channels + channel]));
  Extent extent;
  bool found = false;
  for (std::size_t f = 0; f < out.size() / channels; ++f) {
    if (peak == 0.0f || std::abs(out[f * channels + channel]) < peak / 2) continue;
    if (!found) extent.first = f;
    found = true;
    extent.length = f + 1 - extent.first;
  }
  return extent;
}

// Every sound keeps its own length and pitch whatever the device's rate and channel count.
TEST(Mixer, ConvertedSoundKeepsItsDurationAndPitch) {
  constexpr double kFrequency = 440.0;
  constexpr double kSeconds = 0.6125;
  for (const Conversion& c : kConversions) {
    SCOPED_TRACE(describe(c));
    const auto frames = static_cast<std::size_t>(kSeconds * c.sound_rate);
    const double expected_frames = static_cast<double>(frames) * c.mixer_rate / c.sound_rate;

    // A steady level shows where the sound starts and ends on the output.
    Mixer steady_mixer(c.mixer_channels, c.mixer_rate);
    ASSERT_TRUE(mixer_add(steady_mixer, shared(std::vector<float>(frames * c.sound_channels, 0.5f)),
                          c.sound_channels, c.sound_rate));
    const std::vector<float> steady = mix_until_silent(steady_mixer);
    EXPECT_NEAR(static_cast<double>(steady.size() / c.mixer_channels), expected_frames, 2.0);

    Mixer tone_mixer(c.mixer_channels, c.mixer_rate);
    ASSERT_TRUE(mixer_add(tone_mixer, shared(tone(kFrequency, c.sound_rate, frames, c.sound_channels)),
                          c.sound_channels, c.sound_rate));
    const std::vector<float> toned = mix_until_silent(tone_mixer);

    std::size_t sounding = 0;
    for (std::uint16_t ch = 0; ch < c.mixer_channels; ++ch) {
      SCOPED_TRACE(::testing::Message() << "channel " << ch);
      const Extent extent = loud_extent(steady, c.mixer_channels, ch);
      if (extent.length == 0) continue;  // a channel the layout leaves silent
      ++sounding;
      EXPECT_LE(extent.first, 1u);
      // An edge lies within one frame of the sound's own rate, however many output frames that is.
      const double edge = std::max(2.0, 1.0 + static_cast<double>(c.mixer_rate) / c.sound_rate);
      EXPECT_NEAR(static_cast<double>(extent.length), expected_frames, edge);
      EXPECT_NEAR(dominant_frequency(toned, c.mixer_channels, ch, c.mixer_rate), kFrequency,
                  kFrequency * 0.005);
    }
    EXPECT_GE(sounding, std::min<std::size_t>(c.mixer_channels, 2));
  }
}

// A converted sound is one conversion from its first frame to its last: a tone comes out as the
// same tone at the output's rate, with no join where it jumps or runs late. The tone's own
// largest step between two output frames bounds every step, give or take the converter's error
// on each of the two samples. SDL's windowed-sinc resampler stays well within 0.5 % of the
// amplitude (about 0.2 %) on a tone this far below every Nyquist frequency in the table, while
// a join that slips by a fraction f of a frame adds about f times the tone's largest step (0.8
// of one at 48 kHz is 0.029) and leaves every later sample up to that much off the tone.
TEST(Mixer, ConvertedToneHasNoJoin) {
  constexpr double kFrequency = 560.0;
  constexpr double kAmplitude = 0.5;  // the level of `tone`
  constexpr double kSeconds = 0.6125;
  constexpr double kConverterError = 0.005 * kAmplitude;
  // The resampler's reach around an edge, in output frames, is at most five frames of the lower
  // rate (22 here); the edges of the sound stay out of the comparison.
  constexpr std::size_t kEdgeFrames = 64;
  for (const Conversion& c : kConversions) {
    SCOPED_TRACE(describe(c));
    const auto frames = static_cast<std::size_t>(kSeconds * c.sound_rate);
    Mixer mixer(c.mixer_channels, c.mixer_rate);
    ASSERT_TRUE(mixer_add(mixer, shared(tone(kFrequency, c.sound_rate, frames, c.sound_channels)),
                          c.sound_channels, c.sound_rate));
    const std::vector<float> out = mix_until_silent(mixer);
    const std::size_t out_frames = out.size() / c.mixer_channels;
    EXPECT_NEAR(static_cast<double>(out_frames), static_cast<double>(frames) * c.mixer_rate / c.sound_rate,
                2.0);
    ASSERT_GT(out_frames, 2 * kEdgeFrames);

    const double step_per_frame = 2.0 * std::numbers::pi * kFrequency / c.mixer_rate;
    const double own_largest_step = 2.0 * kAmplitude * std::sin(step_per_frame / 2.0);
    for (std::uint16_t ch = 0; ch < c.mixer_channels; ++ch) {
      if (loud_extent(out, c.mixer_channels, ch).length == 0) continue;  // a channel the layout leaves silent
      SCOPED_TRACE(::testing::Message() << "channel " << ch);
      const quorvane::testing::ToneFit fit =
          quorvane::testing::fit_tone(out, c.mixer_channels, ch, kEdgeFrames,
                                      [&](double f) { return kAmplitude * std::sin(step_per_frame * f); });
      EXPECT_LE(fit.largest_step, own_largest_step + 2.0 * kConverterError)
          << "at output frame " << fit.step_at;
      EXPECT_LE(fit.largest_miss, kConverterError) << "off the tone from output frame " << fit.miss_at;
    }
  }
}

// Preparing converts a sound once, off the audio thread; its plays then share that copy and
// sound exactly like a play converted on the spot. A sound already in the mixer's format needs
// no copy at all.
TEST(Mixer, PlaysOfAPreparedSoundShareOneConvertedCopy) {
  const SharedSamples miss = shared(ramp(5000, 1));
  Mixer unprepared(2, 48000);
  ASSERT_TRUE(mixer_add(unprepared, miss, 1, 76194));
  const std::vector<float> converted_on_the_spot = mix_until_silent(unprepared);

  Mixer mixer(2, 48000);
  ASSERT_TRUE(mixer_prepare(mixer, miss, 1, 76194));
  ASSERT_TRUE(mixer_prepare(mixer, miss, 1, 76194));  // once is enough
  ASSERT_EQ(mixer.prepared.size(), 1u);
  const SharedSamples copy = mixer.prepared.front().converted;
  ASSERT_TRUE(mixer_add(mixer, miss, 1, 76194));
  ASSERT_TRUE(mixer_add(mixer, miss, 1, 76194));
  EXPECT_EQ(copy.use_count(), 4) << "the table, this test and the two plays";
  std::vector<float> both = mix_until_silent(mixer);
  ASSERT_EQ(both.size(), converted_on_the_spot.size());
  for (std::size_t i = 0; i < both.size(); ++i)
    ASSERT_FLOAT_EQ(both[i], 2.0f * converted_on_the_spot[i]) << "sample " << i;

  // The same samples at another rate are another sound.
  EXPECT_TRUE(mixer_prepare(mixer, miss, 1, 44100));
  EXPECT_EQ(mixer.prepared.size(), 2u);
  const SharedSamples own_format = shared(ramp(10, 2));
  EXPECT_TRUE(mixer_prepare(mixer, own_format, 2, 48000));
  EXPECT_EQ(mixer.prepared.size(), 2u);
  EXPECT_FALSE(mixer_prepare(mixer, nullptr, 1, 76194));
  EXPECT_FALSE(mixer_prepare(mixer, miss, 1, 0));
}

TEST(Mixer, MonoSoundOnStereoOutputPlaysOnBothSides) {
  Mixer mixer(2, 48000);
  ASSERT_TRUE(mixer_add(mixer, shared(tone(440.0, 76194, 20000, 1)), 1, 76194));
  const std::vector<float> out = mix_until_silent(mixer);
  ASSERT_FALSE(out.empty());
  for (std::size_t f = 0; f < out.size() / 2; ++f) ASSERT_EQ(out[2 * f], out[2 * f + 1]) << "frame " << f;
}

TEST(Mixer, EndedVoicesAreRemovedWhileOthersPlayOn) {
  Mixer mixer(2, 48000);
  const SharedSamples short_sound = shared(ramp(300, 2));
  const SharedSamples long_sound = shared(ramp(3000, 2));
  ASSERT_TRUE(mixer_add(mixer, short_sound, 2, 48000));
  ASSERT_TRUE(mixer_add(mixer, long_sound, 2, 48000));
  EXPECT_EQ(mixer_voice_count(mixer), 2u);

  mix_frames(mixer, 400, 100);
  EXPECT_EQ(mixer_voice_count(mixer), 1u);
  mix_frames(mixer, 3000, 100);
  EXPECT_EQ(mixer_voice_count(mixer), 0u);

  // Ended voices go back to the main thread, which frees them at its next play: the audio thread
  // never frees memory.
  mix_frames(mixer, 1, 1);
  ASSERT_TRUE(mixer_add(mixer, shared(ramp(1, 2)), 2, 48000));
  EXPECT_EQ(short_sound.use_count(), 1) << "an ended voice still holds its samples";
  EXPECT_EQ(long_sound.use_count(), 1) << "an ended voice still holds its samples";
}

TEST(Mixer, EmptyAndOneFrameSoundsEndAtOnce) {
  const std::pair<std::size_t, std::uint32_t> cases[] = {{0, 48000}, {0, 76194}, {1, 76194}, {1, 8000}};
  for (const auto& [frames, rate] : cases) {
    SCOPED_TRACE(::testing::Message() << frames << " frames at " << rate << " Hz");
    Mixer mixer(2, 48000);
    ASSERT_TRUE(mixer_add(mixer, shared(std::vector<float>(frames, 0.5f)), 1, rate));
    std::vector<float> out(64 * 2);
    mixer_mix(mixer, out.data(), 64);
    EXPECT_EQ(mixer_voice_count(mixer), 0u);
  }
}

TEST(Mixer, RejectsWhatNoConverterCanTake) {
  Mixer mixer(2, 48000);
  EXPECT_FALSE(mixer_add(mixer, nullptr, 2, 48000));
  EXPECT_FALSE(mixer_add(mixer, shared(ramp(10, 1)), 0, 48000));
  EXPECT_FALSE(mixer_add(mixer, shared(ramp(10, 1)), 1, 0));
  EXPECT_EQ(mixer_voice_count(mixer), 0u);
}

// The audio thread mixes while the main thread keeps adding: every play is heard to its end and
// no voice is lost or freed twice between the two threads.
TEST(Mixer, PlaysQueuedWhileAnotherThreadMixes) {
  Mixer mixer(2, 48000);
  const SharedSamples sound = shared(ramp(200, 2));
  std::atomic<bool> adding{true};
  std::thread audio([&] {
    std::vector<float> out(128 * 2);
    while (adding.load() || mixer_voice_count(mixer) > 0) mixer_mix(mixer, out.data(), 128);
  });
  for (int i = 0; i < 500; ++i) ASSERT_TRUE(mixer_add(mixer, sound, 2, 48000));
  adding.store(false);
  audio.join();
  EXPECT_EQ(mixer_voice_count(mixer), 0u);
  std::vector<float> out(4);
  mixer_mix(mixer, out.data(), 2);
  ASSERT_TRUE(mixer_add(mixer, shared(ramp(1, 2)), 2, 48000));  // hands back the retired voices
  EXPECT_EQ(sound.use_count(), 1);
}

}  // namespace
}  // namespace quorvane::platform
