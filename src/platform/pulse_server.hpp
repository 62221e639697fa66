// What a PulseAudio server says of itself, asked before SDL's PulseAudio driver goes near it.
// That driver (SDL 2.26) copies the names of the server's default sink and source without
// looking, and a server with no sink or no source names none: the copy then kills the program.
// A server that never answers would hold SDL's driver for ever; this asking is bounded.
#pragma once

#include <chrono>

namespace quorvane::platform {

enum class PulseServerState {
  Unreached,  // no server answered the connection: SDL tries its other drivers
  Usable,     // it names a default sink and a default source
  NoOutput,   // it answered, naming no default sink or no default source
  NoAnswer,   // it took the connection and had not answered by the deadline
};

// Asks the server that SDL's driver would reach (PULSE_SERVER, the client configuration, the
// user's own), without starting one. Always Unreached off Linux.
PulseServerState ask_pulse_server(std::chrono::steady_clock::time_point deadline);

}  // namespace quorvane::platform
