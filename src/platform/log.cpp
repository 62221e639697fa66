#include "platform/log.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace quorvane::platform {

void write_error_line(std::string_view line) {
  std::string whole(line);
  whole += '\n';
  // One fwrite, so that lines of concurrent threads never interleave.
  std::fwrite(whole.data(), 1, whole.size(), stderr);
  std::fflush(stderr);
}

void fatal(std::string_view message) {
  write_error_line(message);
  std::exit(EXIT_FAILURE);
}

}  // namespace quorvane::platform
