// The game's four sounds on every output SDL can open: 1 to 8 channels (mono to 7.1) at common
// rates. Each must be ready when the output opens and play whole, on the channels where SDL's
// layout for that count puts it.
#include <SDL_audio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "engine/assets.hpp"
#include "engine/sounds.hpp"
#include "platform/mixer.hpp"
#include "support/mixer_signals.hpp"

namespace quorvane::platform {
namespace {

using quorvane::testing::mix_until_silent;
using quorvane::testing::shared;

struct GameSound {
  const char* name;
  engine::Asset asset;
};
const GameSound kGameSounds[] = {{"WallBounce", engine::Asset::WallBounce},
                                 {"PaddleHit", engine::Asset::PaddleHit},
                                 {"Miss", engine::Asset::Miss},
                                 {"LevelUp", engine::Asset::LevelUp}};
constexpr std::uint32_t kOutputRates[] = {22050, 44100, 48000, 96000};

struct OutputCase {
  std::size_t sound;  // index into kGameSounds
  std::uint16_t channels;
  std::uint32_t rate;
};

std::vector<OutputCase> every_output() {
  std::vector<OutputCase> cases;
  for (std::size_t sound = 0; sound < std::size(kGameSounds); ++sound) {
    for (std::uint16_t channels = 1; channels <= 8; ++channels) {
      for (const std::uint32_t rate : kOutputRates) cases.push_back({sound, channels, rate});
    }
  }
  return cases;
}

std::string output_case_name(const ::testing::TestParamInfo<OutputCase>& info) {
  const OutputCase& c = info.param;
  return std::string(kGameSounds[c.sound].name) + "_into_" + std::to_string(c.channels) + "ch_" +
         std::to_string(c.rate) + "Hz";
}

const engine::DecodedSound& decoded(std::size_t sound) {
  static const std::vector<engine::DecodedSound> sounds = [] {
    std::vector<engine::DecodedSound> all;
    for (const GameSound& s : kGameSounds) all.push_back(engine::decode_sound(engine::asset_bytes(s.asset)));
    return all;
  }();
  return sounds[sound];
}

std::size_t frames_of(const engine::DecodedSound& sound) {
  return sound.samples->size() / sound.channels;
}

double ideal_frames(std::size_t frames, std::uint32_t from_rate, std::uint32_t to_rate) {
  return static_cast<double>(frames) * to_rate / from_rate;
}

// How much of each of a sound's channels SDL's own layout puts on each output channel:
// gains[output][source], read from SDL's channel conversion of one frame per source channel.
std::vector<std::array<float, 2>> layout_gains(std::uint16_t from, std::uint16_t to) {
  std::vector<std::array<float, 2>> gains(to, {0.0f, 0.0f});
  for (std::uint16_t source = 0; source < from; ++source) {
    SDL_AudioCVT cvt;
    EXPECT_GE(SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, static_cast<Uint8>(from), 48000, AUDIO_F32SYS,
                                static_cast<Uint8>(to), 48000),
              0)
        << SDL_GetError();
    std::vector<float> frame(static_cast<std::size_t>(from) * cvt.len_mult + to, 0.0f);
    frame[source] = 1.0f;
    cvt.buf = reinterpret_cast<Uint8*>(frame.data());
    cvt.len = static_cast<int>(from * sizeof(float));
    EXPECT_EQ(SDL_ConvertAudio(&cvt), 0) << SDL_GetError();
    for (std::uint16_t out = 0; out < to; ++out) gains[out][source] = frame[out];
  }
  return gains;
}

class EveryOutput : public ::testing::TestWithParam<OutputCase> {};

// The decoded sound itself: prepared when the output opens, then played by the mixer frame by
// frame to its very end, at its own length on the output's rate.
TEST_P(EveryOutput, TheSoundIsPreparedAndPlaysToItsEnd) {
  const OutputCase c = GetParam();
  const engine::DecodedSound& sound = decoded(c.sound);
  Mixer mixer(c.channels, c.rate);
  ASSERT_TRUE(mixer_prepare(mixer, sound.samples, sound.channels, sound.sample_rate)) << SDL_GetError();
  ASSERT_TRUE(mixer_add(mixer, sound.samples, sound.channels, sound.sample_rate));
  const std::vector<float> out = mix_until_silent(mixer);
  EXPECT_NEAR(static_cast<double>(out.size() / c.channels),
              ideal_frames(frames_of(sound), sound.sample_rate, c.rate), 2.0);
}

// A tone in the sound's own format and length stands in for it where the shape matters: the
// left channel a sine and the right its cosine, so that every output channel is a known
// sinusoid. SDL's resampler stays within 0.5 % of the amplitude on a tone this far below every
// Nyquist frequency here; a join, a lost stretch or a channel put in the wrong place shows as a
// step or a miss beyond that.
TEST_P(EveryOutput, AToneInTheSoundsFormatKeepsItsShapeOnEachChannelOfTheLayout) {
  constexpr double kFrequency = 560.0;
  constexpr double kAmplitude = 0.5;
  constexpr double kConverterError = 0.005 * kAmplitude;
  constexpr std::size_t kEdgeFrames = 64;  // the resampler's reach around the sound's two ends
  const OutputCase c = GetParam();
  const engine::DecodedSound& sound = decoded(c.sound);
  const std::size_t frames = frames_of(sound);

  std::vector<float> source(frames * sound.channels);
  const double source_step = 2.0 * std::numbers::pi * kFrequency / sound.sample_rate;
  for (std::size_t f = 0; f < frames; ++f) {
    source[f * sound.channels] = static_cast<float>(kAmplitude * std::sin(source_step * f));
    if (sound.channels > 1)
      source[f * sound.channels + 1] = static_cast<float>(kAmplitude * std::cos(source_step * f));
  }
  Mixer mixer(c.channels, c.rate);
  const SharedSamples samples = shared(std::move(source));
  ASSERT_TRUE(mixer_prepare(mixer, samples, sound.channels, sound.sample_rate)) << SDL_GetError();
  ASSERT_TRUE(mixer_add(mixer, samples, sound.channels, sound.sample_rate));
  const std::vector<float> out = mix_until_silent(mixer);
  const std::size_t out_frames = out.size() / c.channels;
  EXPECT_NEAR(static_cast<double>(out_frames), ideal_frames(frames, sound.sample_rate, c.rate), 2.0);
  ASSERT_GT(out_frames, 2 * kEdgeFrames);

  const std::vector<std::array<float, 2>> gains = layout_gains(sound.channels, c.channels);
  const double step = 2.0 * std::numbers::pi * kFrequency / c.rate;
  for (std::uint16_t ch = 0; ch < c.channels; ++ch) {
    SCOPED_TRACE(::testing::Message() << "output channel " << ch);
    const double sine_gain = gains[ch][0];
    const double cosine_gain = gains[ch][1];
    const double reach = std::abs(sine_gain) + std::abs(cosine_gain);
    if (reach == 0.0) {
      for (std::size_t f = 0; f < out_frames; ++f)
        ASSERT_EQ(out[f * c.channels + ch], 0.0f)
            << "a channel the layout leaves silent sounds at frame " << f;
      continue;
    }
    const double own_largest_step =
        2.0 * kAmplitude * std::hypot(sine_gain, cosine_gain) * std::sin(step / 2.0);
    const double error = kConverterError * reach;
    const quorvane::testing::ToneFit fit =
        quorvane::testing::fit_tone(out, c.channels, ch, kEdgeFrames, [&](double f) {
          return kAmplitude * (sine_gain * std::sin(step * f) + cosine_gain * std::cos(step * f));
        });
    EXPECT_LE(fit.largest_step, own_largest_step + 2.0 * error) << "at output frame " << fit.step_at;
    EXPECT_LE(fit.largest_miss, error) << "off the tone from output frame " << fit.miss_at;
  }

  // Whatever SDL's layout, a mono sound is heard at full level on the front left and right.
  if (sound.channels == 1 && c.channels >= 2) {
    for (std::uint16_t ch = 0; ch < 2; ++ch) {
      float peak = 0.0f;
      for (std::size_t f = 0; f < out_frames; ++f) peak = std::max(peak, std::abs(out[f * c.channels + ch]));
      EXPECT_NEAR(peak, kAmplitude, kConverterError) << "front channel " << ch;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(FourSounds, EveryOutput, ::testing::ValuesIn(every_output()), output_case_name);

}  // namespace
}  // namespace quorvane::platform
