// UTF-8 helpers for text that comes from outside: replies, command output, manifest fields.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::platform {

struct Utf8Sequence {
  char32_t code_point = 0;
  std::size_t length = 0;  // bytes taken: the whole sequence, or an invalid start of at least one
  bool valid = false;
};

// Reads the sequence at the start of bytes, which must not be empty.
Utf8Sequence decode_utf8_sequence(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

// Every invalid sequence (its longest well-formed start, or one stray byte) becomes U+FFFD.
std::string decode_utf8_lenient(std::string_view bytes);

// Removes White_Space characters from both ends; bytes that are not valid UTF-8 are kept.
std::string_view trim_white_space(std::string_view text);

// The non-empty pieces between runs of White_Space characters.
std::vector<std::string_view> split_at_white_space(std::string_view text);

}  // namespace quorvane::platform
