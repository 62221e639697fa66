// The test program's entry point. Start-up proves the bold font file in a helper process that is
// this very program started in a mode of its own, and some tests run a whole start-up in a child
// that is this program too: both modes come before any test.
#include <gtest/gtest.h>

#include "frames/startup.hpp"
#include "support/startup_child.hpp"

int main(int argc, char** argv) {
  quorvane::frames::serve_bold_font_proof_if_asked(argc, argv);
  quorvane::testing::run_startup_child_if_asked(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
