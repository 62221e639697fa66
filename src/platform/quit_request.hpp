// Whether the user or the system has asked the program to end while start-up still runs.
#pragma once

namespace quorvane::platform {

// True once the window's close or a quit (SIGTERM, SIGINT) waits in the event queue. The events
// stay queued: the event loop that follows start-up still sees them and ends the run.
bool quit_requested();

}  // namespace quorvane::platform
