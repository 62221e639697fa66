// One game frame's picture at full HD with the heaviest settings the menu allows, against a
// memset of the same dirty-rectangle bytes measured alongside it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "engine/cycles.hpp"
#include "engine/playing_state.hpp"
#include "engine/random.hpp"
#include "engine/settings.hpp"
#include "engine/stereogram.hpp"

namespace {

using namespace quorvane;

constexpr std::uint64_t kWidth = 1920;
constexpr std::uint64_t kHeight = 1080;
constexpr double kFrameInterval = 0.004;

// Takes the bytes as the GPU layer would be handed them, and does nothing with them.
class NullTextureStore final : public platform::TextureStore {
 public:
  platform::TextureHandle create(const std::string& name, platform::ImageView image,
                                 platform::TextureFilter filter) override {
    auto entry = std::make_shared<platform::TextureEntry>();
    entry->name = name;
    entry->id = 1;
    entry->width = image.width;
    entry->height = image.height;
    entry->filter = filter;
    return platform::TextureHandle(std::move(entry));
  }
  void replace(const platform::TextureHandle&, platform::ImageView image) override { take(image); }
  void update(const platform::TextureHandle&, std::size_t, std::size_t, platform::ImageView image) override {
    take(image);
  }

 private:
  void take(platform::ImageView image) { benchmark::DoNotOptimize(image.pixels); }
};

engine::Settings heaviest_settings() {
  engine::Settings settings;
  settings.square_size = 1080.0f;
  settings.dot_density = 5.0f;
  settings.ball_dot_density = 5.0f;
  settings.ball_size = 2.0f;
  settings.paddle_width = 2.0f;
  return settings;
}

// Writes the bytes that a frame's dirty rectangle covers in the game's two masks and image: the
// least a frame that touches only that rectangle could cost.
void memset_dirty(engine::PlayingState& game, const engine::DirtyRect& rect) {
  std::uint8_t* red = game.red_mask.data();
  std::uint8_t* cyan = game.cyan_mask.data();
  std::uint8_t* image = game.image.pixels.data();
  const std::size_t width = rect.x1 - rect.x0;
  for (std::uint64_t y = rect.y0; y < rect.y1; ++y) {
    const std::size_t at = y * kWidth + rect.x0;
    std::memset(red + at, 0, width);
    std::memset(cyan + at, 0, width);
    std::memset(image + at * 4, 255, width * 4);
  }
  benchmark::ClobberMemory();
}

void StereogramFrame(benchmark::State& bench) {
  using Clock = std::chrono::steady_clock;
  engine::thread_rng().seed(7);
  const engine::Settings settings = heaviest_settings();
  engine::PlayingState game = engine::make_playing_state(settings, false);
  game.levels.level = 7;  // with the central obstacle
  NullTextureStore textures;
  double t = 12.0;  // mid-cycle: every value away from neutral
  auto frame = [&] {
    const engine::CycleValues values = engine::cycle_values(settings, t);
    engine::render_stereogram(game, settings, kWidth, kHeight, values.h, values.v, values.r, textures);
    t += kFrameInterval;
  };
  frame();  // allocates the buffers and creates the texture

  double frame_seconds = 0.0;
  double baseline_seconds = 0.0;
  for (auto _ : bench) {
    const Clock::time_point start = Clock::now();
    frame();
    const Clock::time_point middle = Clock::now();
    memset_dirty(game, game.previous_dirty);
    const Clock::time_point end = Clock::now();
    const double frame_time = std::chrono::duration<double>(middle - start).count();
    bench.SetIterationTime(frame_time);
    frame_seconds += frame_time;
    baseline_seconds += std::chrono::duration<double>(end - middle).count();
  }
  bench.counters["baseline_ms"] =
      benchmark::Counter(baseline_seconds * 1e3, benchmark::Counter::kAvgIterations);
  bench.counters["frame_over_baseline"] = frame_seconds / baseline_seconds;
}

BENCHMARK(StereogramFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
