// A whole start-up in a process of its own, for files that may hold or crash the process that
// reads them: the test program started with "--start-with-bold-font PATH" builds the app with that
// bold font file, prints "bold_titles=1" or "bold_titles=0" and ends; the start-up's lines go to
// its standard error.
#pragma once

namespace quorvane::testing {

inline constexpr const char* kStartupChildFlag = "--start-with-bold-font";

// Returns at once unless the process was started so.
void run_startup_child_if_asked(int argc, char** argv);

}  // namespace quorvane::testing
