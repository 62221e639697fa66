/*
 * Only A-Z fold and the second argument is never folded, so an upper-case letter in lower_prefix
 * or lower never matches anything.
 */
#include "platform/ascii.hpp"

namespace quorvane::platform {

char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool starts_with_ascii_lower(std::string_view text, std::string_view lower_prefix) {
  if (text.size() < lower_prefix.size()) return false;
  for (std::size_t i = 0; i < lower_prefix.size(); ++i) {
    if (ascii_lower(text[i]) != lower_prefix[i]) return false;
  }
  return true;
}

bool equals_ascii_lower(std::string_view text, std::string_view lower) {
  return text.size() == lower.size() && starts_with_ascii_lower(text, lower);
}

void append_hex_byte(std::string& out, std::uint8_t byte) {
  constexpr char kHexDigits[] = "0123456789abcdef";
  // The high nibble picks the first digit and the low nibble the second, so 0xA7 appends "a7".
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0x0F];
}

}  // namespace quorvane::platform
