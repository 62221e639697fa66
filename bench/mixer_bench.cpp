// One pass of the audio thread with the four game sounds playing together on a stereo 48 kHz
// device, against summing as many plain samples of an already converted buffer in the same run.
// And what a game start spends converting the four sounds to its output, against copying the
// converted bytes with memcpy in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/assets.hpp"
#include "engine/sounds.hpp"
#include "platform/mixer.hpp"

namespace {

using namespace quorvane;

constexpr std::uint16_t kChannels = 2;
constexpr std::uint32_t kRate = 48000;
constexpr std::size_t kPassFrames = 512;

using Clock = std::chrono::steady_clock;

std::vector<engine::DecodedSound> game_sounds() {
  const engine::Asset assets[] = {engine::Asset::WallBounce, engine::Asset::PaddleHit, engine::Asset::Miss,
                                  engine::Asset::LevelUp};
  std::vector<engine::DecodedSound> sounds;
  for (const engine::Asset asset : assets) sounds.push_back(engine::decode_sound(engine::asset_bytes(asset)));
  return sounds;
}

void MixerPass(benchmark::State& bench) {
  const std::vector<engine::DecodedSound> sounds = game_sounds();

  platform::Mixer mixer(kChannels, kRate);
  // As at the opening of a game's output: the passes then mix converted copies.
  for (const engine::DecodedSound& s : sounds)
    platform::mixer_prepare(mixer, s.samples, s.channels, s.sample_rate);
  std::vector<float> out(kPassFrames * kChannels);
  std::vector<std::vector<float>> plain(sounds.size(), std::vector<float>(kPassFrames * kChannels, 0.1f));
  std::vector<float> plain_out(kPassFrames * kChannels);

  double pass_seconds = 0.0;
  double baseline_seconds = 0.0;
  for (auto _ : bench) {
    if (platform::mixer_voice_count(mixer) == 0) {
      for (const engine::DecodedSound& s : sounds)
        platform::mixer_add(mixer, s.samples, s.channels, s.sample_rate);
    }
    const Clock::time_point start = Clock::now();
    platform::mixer_mix(mixer, out.data(), kPassFrames);
    benchmark::DoNotOptimize(out.data());
    const Clock::time_point middle = Clock::now();
    std::fill(plain_out.begin(), plain_out.end(), 0.0f);
    for (const std::vector<float>& voice : plain) {
      for (std::size_t i = 0; i < plain_out.size(); ++i) plain_out[i] += voice[i];
    }
    for (float& sample : plain_out) sample = std::clamp(sample, -1.0f, 1.0f);
    benchmark::DoNotOptimize(plain_out.data());
    benchmark::ClobberMemory();
    const Clock::time_point end = Clock::now();
    const double pass_time = std::chrono::duration<double>(middle - start).count();
    bench.SetIterationTime(pass_time);
    pass_seconds += pass_time;
    baseline_seconds += std::chrono::duration<double>(end - middle).count();
  }
  bench.counters["baseline_us"] =
      benchmark::Counter(baseline_seconds * 1e6, benchmark::Counter::kAvgIterations);
  bench.counters["pass_over_baseline"] = pass_seconds / baseline_seconds;
}

BENCHMARK(MixerPass)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Arguments: the output's channel count and rate. A sound already in the output's format is
// shared, not copied, so it adds nothing to either side.
void PrepareFourSounds(benchmark::State& bench) {
  const auto channels = static_cast<std::uint16_t>(bench.range(0));
  const auto rate = static_cast<std::uint32_t>(bench.range(1));
  const std::vector<engine::DecodedSound> sounds = game_sounds();
  std::vector<char> copy;

  double prepare_seconds = 0.0;
  double baseline_seconds = 0.0;
  std::size_t kept_bytes = 0;
  for (auto _ : bench) {
    auto mixer = std::make_unique<platform::Mixer>(channels, rate);
    const Clock::time_point start = Clock::now();
    for (const engine::DecodedSound& s : sounds)
      platform::mixer_prepare(*mixer, s.samples, s.channels, s.sample_rate);
    benchmark::ClobberMemory();
    const Clock::time_point middle = Clock::now();

    kept_bytes = 0;
    for (const platform::PreparedSound& p : mixer->prepared)
      kept_bytes += p.converted->size() * sizeof(float);
    copy.resize(kept_bytes);
    const Clock::time_point copy_start = Clock::now();
    std::size_t at = 0;
    for (const platform::PreparedSound& p : mixer->prepared) {
      const std::size_t bytes = p.converted->size() * sizeof(float);
      std::memcpy(copy.data() + at, p.converted->data(), bytes);
      at += bytes;
    }
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
    const Clock::time_point end = Clock::now();

    const double prepare_time = std::chrono::duration<double>(middle - start).count();
    bench.SetIterationTime(prepare_time);
    prepare_seconds += prepare_time;
    baseline_seconds += std::chrono::duration<double>(end - copy_start).count();
  }
  bench.counters["kept_bytes"] = static_cast<double>(kept_bytes);
  bench.counters["memcpy_us"] =
      benchmark::Counter(baseline_seconds * 1e6, benchmark::Counter::kAvgIterations);
  bench.counters["prepare_over_memcpy"] = prepare_seconds / baseline_seconds;
}

BENCHMARK(PrepareFourSounds)
    ->Args({2, 48000})
    ->Args({8, 96000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
