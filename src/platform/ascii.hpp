// ASCII case folding for the protocol words and keys that are matched without regard to case:
// only A-Z fold, so no locale and no multi-byte character can change a match. And bytes written
// as hexadecimal digits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvane::platform {

char ascii_lower(char c);

// Whether text begins with lower_prefix, the letters of text compared in lower case.
bool starts_with_ascii_lower(std::string_view text, std::string_view lower_prefix);

// Whether text is lower, the letters of text compared in lower case.
bool equals_ascii_lower(std::string_view text, std::string_view lower);

// Appends the byte as two lower-case hexadecimal digits.
void append_hex_byte(std::string& out, std::uint8_t byte);

}  // namespace quorvane::platform
