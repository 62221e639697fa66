// One game frame's picture at full HD with the heaviest settings the menu allows, against a
// memset of the same dirty-rectangle bytes measured alongside it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "engine/cycles.hpp"
#include "engine/game_start.hpp"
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

// The least the two halves of a frame could cost, against the same memset: marking every square
// dot's 2 x 2 block in both masks with the positions already known (two 16-bit stores per dot and
// eye, nothing else), and composing the rectangle alone. Their sum is the floor of the frame.
void StereogramFloors(benchmark::State& bench) {
  using Clock = std::chrono::steady_clock;
  engine::thread_rng().seed(7);
  const engine::Settings settings = heaviest_settings();
  engine::PlayingState game = engine::make_playing_state(settings, false);
  NullTextureStore textures;
  const engine::CycleValues values = engine::cycle_values(settings, 12.0);
  engine::render_stereogram(game, settings, kWidth, kHeight, values.h, values.v, values.r, textures);
  const engine::DirtyRect rect = game.previous_dirty;

  // Top-left cells of the blocks: as many as the square has dots, spread over its rows, the cyan
  // ones a separation to the right.
  std::vector<std::uint32_t> red_cells;
  std::vector<std::uint32_t> cyan_cells;
  std::mt19937 random(11);
  const std::uint32_t side = static_cast<std::uint32_t>(game.side_px);
  const std::uint32_t left = (kWidth - side) / 2 - 180;
  for (std::size_t i = 0; i < game.square_dots.size(); ++i) {
    const std::uint32_t row = 1 + static_cast<std::uint32_t>(i * (kHeight - 3) / game.square_dots.size());
    const std::uint32_t column = left + random() % side;
    red_cells.push_back(row * kWidth + column);
    cyan_cells.push_back(row * kWidth + column + 360);
  }
  constexpr std::uint16_t kPair = 0x0101;

  double marking_seconds = 0.0;
  double composing_seconds = 0.0;
  double baseline_seconds = 0.0;
  for (auto _ : bench) {
    const Clock::time_point start = Clock::now();
    memset_dirty(game, rect);
    const Clock::time_point cleared = Clock::now();
    std::uint8_t* red = game.red_mask.data();
    std::uint8_t* cyan = game.cyan_mask.data();
    for (std::size_t i = 0; i < red_cells.size(); ++i) {
      std::memcpy(red + red_cells[i], &kPair, 2);
      std::memcpy(red + red_cells[i] + kWidth, &kPair, 2);
      std::memcpy(cyan + cyan_cells[i], &kPair, 2);
      std::memcpy(cyan + cyan_cells[i] + kWidth, &kPair, 2);
    }
    benchmark::ClobberMemory();
    const Clock::time_point marked = Clock::now();
    engine::composite_region(game.red_mask, game.cyan_mask, game.image, rect);
    benchmark::ClobberMemory();
    const Clock::time_point composed = Clock::now();
    const double marking = std::chrono::duration<double>(marked - cleared).count();
    const double composing = std::chrono::duration<double>(composed - marked).count();
    bench.SetIterationTime(marking + composing);
    baseline_seconds += std::chrono::duration<double>(cleared - start).count();
    marking_seconds += marking;
    composing_seconds += composing;
  }
  bench.counters["marking_over_baseline"] = marking_seconds / baseline_seconds;
  bench.counters["composing_over_baseline"] = composing_seconds / baseline_seconds;
}

BENCHMARK(StereogramFloors)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
