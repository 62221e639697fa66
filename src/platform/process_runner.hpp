// Runs a program directly (no shell in between), without a console window, and collects what
// it prints.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quorvane::platform {

struct ProcessOutput {
  std::string standard_output;
  std::string standard_error;
  int exit_status = 0;  // on POSIX, 128 + the signal number when a signal ended it
};

// Where a program of the system itself lives: on Windows its full path in the system folder, so
// that no file of the same name in the current folder is run instead; elsewhere the bare name,
// looked up on PATH.
std::string system_program(const std::string& name);

// The program is looked up on PATH and gets the arguments exactly as given. Its standard input
// is empty. Waits for it to end, with no time limit. Nothing when it cannot be started.
std::optional<ProcessOutput> run_process(const std::string& program,
                                         const std::vector<std::string>& arguments);

}  // namespace quorvane::platform
