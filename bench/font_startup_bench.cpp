// Start-up's font work on the bold font's bytes, three ways, in the same run: the check and the
// atlas build in the program itself (as the program did before it proved faces in a helper); the
// helper's proof waited for, then the atlas build (nothing overlaps the proof); and the atlas build
// alone after a proof that ran while something else was done (what start-up pays when the proof
// overlaps the window's creation). A face whose every character is a glyph of 100,000 components
// is measured against the atlas with no bold font, since nothing but the helper may touch it.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <chrono>
#include <span>

#include "platform/font_proof.hpp"
#include "screens/fonts.hpp"
#include "support/font_tables.hpp"

namespace {

using namespace quorvane;
using Clock = std::chrono::steady_clock;

using testing::system_bold_font;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Proves the bytes in the helper; the atlas then takes them when proven.
bool prove_in_helper(const testing::Bytes& bold) {
  auto proof = platform::start_font_proof(bold, screens::prove_bold_font);
  return proof->wait({}).proven;
}

void SoundBoldFace(benchmark::State& bench) {
  const testing::Bytes& bold = system_bold_font();
  ImGuiContext* gui = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  double in_process = 0.0;
  double waited = 0.0;
  double overlapped = 0.0;
  bool accepted = true;
  for (auto _ : bench) {
    Clock::time_point start = Clock::now();
    accepted = accepted && !screens::bold_font_problem(bold).has_value();
    screens::install_fonts(io, bold);
    in_process += seconds_since(start);

    start = Clock::now();
    accepted = accepted && prove_in_helper(bold);
    screens::install_fonts(io, bold);
    const double waited_now = seconds_since(start);
    waited += waited_now;
    bench.SetIterationTime(waited_now);

    accepted = accepted && prove_in_helper(bold);
    start = Clock::now();
    screens::install_fonts(io, bold);
    overlapped += seconds_since(start);
  }
  ImGui::DestroyContext(gui);
  bench.counters["accepted"] = accepted ? 1 : 0;
  bench.counters["in_process_ms"] = benchmark::Counter(in_process * 1e3, benchmark::Counter::kAvgIterations);
  bench.counters["waited_over_in_process"] = waited / in_process;
  bench.counters["overlapped_over_in_process"] = overlapped / in_process;
}

void CompositeBomb(benchmark::State& bench) {
  static const testing::Bytes bomb = testing::composite_bomb(system_bold_font(), 100'000);
  ImGuiContext* gui = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  double plain = 0.0;
  double refused = 0.0;
  bool accepted = false;
  for (auto _ : bench) {
    Clock::time_point start = Clock::now();
    screens::install_fonts(io, {});
    plain += seconds_since(start);

    start = Clock::now();
    accepted = accepted || prove_in_helper(bomb);
    screens::install_fonts(io, {});
    const double refused_now = seconds_since(start);
    refused += refused_now;
    bench.SetIterationTime(refused_now);
  }
  ImGui::DestroyContext(gui);
  bench.counters["accepted"] = accepted ? 1 : 0;
  bench.counters["plain_ms"] = benchmark::Counter(plain * 1e3, benchmark::Counter::kAvgIterations);
  bench.counters["refused_over_plain"] = refused / plain;
}

BENCHMARK(SoundBoldFace)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CompositeBomb)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
