// Writes into a pipe or socket whose reader has gone.
#pragma once

namespace quorvane::platform {

// Makes such a write fail with an error instead of ending the process: a closed standard error
// or output (a terminal or log reader that quit) only loses what is written to it, and a peer
// that goes under the HTTPS library only fails that request. It holds for the whole process, every
// thread and library included; call it first thing in main.
void ignore_closed_pipes();

}  // namespace quorvane::platform
