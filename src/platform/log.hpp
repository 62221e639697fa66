// Standard-error lines, each written whole under the stream's lock, and the fatal stop.
#pragma once

#include <string_view>

namespace quorvane::platform {

void write_error_line(std::string_view line);

// Writes the message and ends the process with a failure status.
[[noreturn]] void fatal(std::string_view message);

}  // namespace quorvane::platform
