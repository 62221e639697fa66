// The test program's entry point. Start-up proves the bold font file in a helper process that is
// this very program started in a mode of its own, so that mode comes before any test.
#include <gtest/gtest.h>

#include "frames/startup.hpp"

int main(int argc, char** argv) {
  quorvane::frames::serve_bold_font_proof_if_asked(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
