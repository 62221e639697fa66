#include "platform/closed_pipes.hpp"

#ifndef _WIN32
#include <csignal>
#endif

namespace quorvane::platform {

void ignore_closed_pipes() {
#ifndef _WIN32
  // Windows has no such signal: there the write only fails.
  std::signal(SIGPIPE, SIG_IGN);
#endif
}

}  // namespace quorvane::platform
