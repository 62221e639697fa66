// The benchmark program's entry point. The font benchmark proves faces in a helper process that is
// this very program started in a mode of its own, so that mode comes before any benchmark.
#include <benchmark/benchmark.h>

#include "frames/startup.hpp"

int main(int argc, char** argv) {
  quorvane::frames::serve_bold_font_proof_if_asked(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
