/*
 * Escapes text by walking it one UTF-8 sequence at a time, writes each escaped line to standard
 * error in one call, and ends the process after flushing.
 */
#include "platform/log.hpp"

#include <cstdio>
#include <cstdlib>

#include "platform/ascii.hpp"
#include "platform/unicode_text.hpp"

namespace quorvane::platform {

namespace {

// C0 controls, DEL and the C1 range.
bool is_control(char32_t c) {
  return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

std::string visible_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const Utf8Sequence sequence = decode_utf8_sequence(text);
    if (!sequence.valid) {
      for (std::size_t i = 0; i < sequence.length; ++i) {
        out += "\\x";
        append_hex_byte(out, static_cast<std::uint8_t>(text[i]));
      }
    } else if (is_control(sequence.code_point)) {
      out += "\\u00";
      append_hex_byte(out, static_cast<std::uint8_t>(sequence.code_point));
    } else {
      out.append(text.substr(0, sequence.length));
    }
    // Progress relies on each decoded sequence having a length of at least one.
    text.remove_prefix(sequence.length);
  }
  return out;
}

void write_error_line(std::string_view line) {
  std::string whole = visible_text(line);
  whole += '\n';
  // One fwrite, so that lines of concurrent threads never interleave.
  std::fwrite(whole.data(), 1, whole.size(), stderr);
  std::fflush(stderr);
}

void end_process(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  // _Exit skips atexit handlers and static destructors and need not flush stdio, hence the flushes
  // first.
  std::_Exit(status);
}

void fatal(std::string_view message) {
  write_error_line(message);
  end_process(EXIT_FAILURE);
}

}  // namespace quorvane::platform
