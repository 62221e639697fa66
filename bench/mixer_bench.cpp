// One pass of the audio thread with the four game sounds playing together on a stereo 48 kHz
// device, against summing as many plain samples of an already converted buffer in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/assets.hpp"
#include "engine/sounds.hpp"
#include "platform/mixer.hpp"

namespace {

using namespace quorvane;

constexpr std::uint16_t kChannels = 2;
constexpr std::uint32_t kRate = 48000;
constexpr std::size_t kPassFrames = 512;

void MixerPass(benchmark::State& bench) {
  using Clock = std::chrono::steady_clock;
  const engine::Asset assets[] = {engine::Asset::WallBounce, engine::Asset::PaddleHit, engine::Asset::Miss,
                                  engine::Asset::LevelUp};
  std::vector<engine::DecodedSound> sounds;
  for (const engine::Asset asset : assets) sounds.push_back(engine::decode_sound(engine::asset_bytes(asset)));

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

}  // namespace
