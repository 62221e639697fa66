// Start-up's font work (the bold font check, then the atlas build) for a sound bold face and for
// one whose every character is a glyph of 100,000 components, each against building the atlas
// with no bold font at all, measured alongside it in the same run.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <span>

#include "screens/fonts.hpp"
#include "support/font_tables.hpp"

namespace {

using namespace quorvane;

const testing::Bytes& system_bold_font() {
  static const testing::Bytes bytes = [] {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", std::ios::binary);
    return testing::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  return bytes;
}

void FontStartup(benchmark::State& bench, const testing::Bytes& bold) {
  using Clock = std::chrono::steady_clock;
  ImGuiContext* gui = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  bool accepted = false;
  double work_seconds = 0.0;
  double plain_seconds = 0.0;
  for (auto _ : bench) {
    const Clock::time_point start = Clock::now();
    screens::install_fonts(io, {});
    const Clock::time_point middle = Clock::now();
    accepted = !screens::bold_font_problem(bold).has_value();
    screens::install_fonts(io,
                           accepted ? std::span<const std::uint8_t>(bold) : std::span<const std::uint8_t>{});
    const Clock::time_point end = Clock::now();
    const double work_time = std::chrono::duration<double>(end - middle).count();
    bench.SetIterationTime(work_time);
    work_seconds += work_time;
    plain_seconds += std::chrono::duration<double>(middle - start).count();
  }
  ImGui::DestroyContext(gui);
  bench.counters["accepted"] = accepted ? 1 : 0;
  bench.counters["plain_ms"] = benchmark::Counter(plain_seconds * 1e3, benchmark::Counter::kAvgIterations);
  bench.counters["over_plain"] = work_seconds / plain_seconds;
}

void SoundBoldFace(benchmark::State& bench) {
  FontStartup(bench, system_bold_font());
}

void CompositeBomb(benchmark::State& bench) {
  static const testing::Bytes bomb = testing::composite_bomb(system_bold_font(), 100'000);
  FontStartup(bench, bomb);
}

BENCHMARK(SoundBoldFace)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CompositeBomb)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
