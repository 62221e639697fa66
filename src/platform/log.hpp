// Standard-error lines, each written whole under the stream's lock, and the fatal stop.
#pragma once

#include <string>
#include <string_view>

namespace quorvane::platform {

// The text as it may stand on one standard-error line. Control characters (U+0000 to U+001F,
// U+007F, U+0080 to U+009F) become "\u001b"-style escapes and each byte of a sequence that is not
// UTF-8 a "\xff"-style escape, so that text from a peer can neither break the line nor reach the
// terminal as a command. Everything else, accents, spaces and backslashes included, is kept.
std::string visible_text(std::string_view text);

// Writes visible_text of the line, then a line feed.
void write_error_line(std::string_view line);

// Ends the process with the status once standard output and error are flushed, without exit
// handlers: a detached thread may still be inside the HTTPS library, whose global state those
// handlers would free under it.
[[noreturn]] void end_process(int status);

// Writes the message and ends the process with a failure status.
[[noreturn]] void fatal(std::string_view message);

}  // namespace quorvane::platform
