/*
 * UTF-8 decoding and Unicode white-space handling on byte views. decode_utf8_sequence decodes one
 * sequence at the front and underlies every other function. Validation walks sequences forward,
 * lenient decoding puts U+FFFD in place of each bad one, trimming strips white space from both
 * ends (the back through decode_last), and splitting cuts views between runs of white space.
 * Returned string_views point into the caller's text, which must outlive them; invalid bytes never
 * count as white space.
 */
#include "platform/unicode_text.hpp"

#include <cstddef>
#include <cstdint>

namespace quorvane::platform {

namespace {

// Unicode White_Space, the property that trimming and word splitting go by.
bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

// The Unicode rules for well-formed UTF-8: no overlong forms, no surrogates, nothing above
// U+10FFFF.
Utf8Sequence decode_utf8_sequence(std::string_view bytes) {
  // The first byte is read unchecked, so callers pass a non-empty view.
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t length = 0;
  char32_t value = 0;
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    // E0 with a floor of A0 rules out overlong three-byte forms; ED with a ceiling of 9F rules out
    // surrogates: ED A0 80 (U+D800) fails at its second byte.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    // F0 with a floor of 90 rules out overlong four-byte forms; F4 with a ceiling of 8F stops at
    // U+10FFFF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    // 80–BF are continuation bytes, C0 and C1 could only start overlong forms, and F5–FF would go
    // past U+10FFFF.
    return {0, 1, false};
  }
  for (std::size_t i = 1; i < length; ++i) {
    // A failure reports as its length the bytes before the missing or bad one, so callers skip
    // that prefix as one unit: E2 82 41 gives length 2, and 'A' is then decoded on its own.
    if (i >= bytes.size()) return {0, i, false};
    const std::uint8_t next = byte(i);
    const std::uint8_t lo = i == 1 ? low : 0x80;
    const std::uint8_t hi = i == 1 ? high : 0xBF;
    if (next < lo || next > hi) return {0, i, false};
    // C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    value = (value << 6) | (next & 0x3F);
  }
  return {value, length, true};
}

namespace {

// Decodes the sequence that ends at the end of text, if it is a valid one.
Utf8Sequence decode_last(std::string_view text) {
  const std::size_t size = text.size();
  for (std::size_t length = 1; length <= 4 && length <= size; ++length) {
    const Utf8Sequence d = decode_utf8_sequence(text.substr(size - length));
    // The sequence must reach exactly to the end, so a shorter valid sequence met on the way does
    // not count.
    if (d.valid && d.length == length) return d;
  }
  return {};
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  while (!bytes.empty()) {
    const Utf8Sequence d = decode_utf8_sequence(bytes);
    if (!d.valid) return false;
    bytes.remove_prefix(d.length);
  }
  return true;
}

std::string decode_utf8_lenient(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const Utf8Sequence d = decode_utf8_sequence(bytes);
    if (d.valid) {
      out.append(bytes.substr(0, d.length));
    } else {
      // U+FFFD in UTF-8, once for each invalid unit.
      out += "\xEF\xBF\xBD";
    }
    // An invalid result still has a length of at least 1, so the loop always moves on.
    bytes.remove_prefix(d.length);
  }
  return out;
}

std::string_view trim_white_space(std::string_view text) {
  while (!text.empty()) {
    const Utf8Sequence d = decode_utf8_sequence(text);
    // Stops at the first sequence that is invalid or not white space.
    if (!d.valid || !is_unicode_white_space(d.code_point)) break;
    text.remove_prefix(d.length);
  }
  while (!text.empty()) {
    const Utf8Sequence d = decode_last(text);
    if (!d.valid || !is_unicode_white_space(d.code_point)) break;
    text.remove_suffix(d.length);
  }
  return text;
}

std::vector<std::string_view> split_at_white_space(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t word_start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const Utf8Sequence d = decode_utf8_sequence(text.substr(i));
    if (d.valid && is_unicode_white_space(d.code_point)) {
      if (i > word_start) words.push_back(text.substr(word_start, i - word_start));
      // A run of white space adds no empty words, since the next one starts past each white
      // sequence.
      word_start = i + d.length;
    }
    i += d.length;
  }
  // The word that runs to the end, if any, has no white space after it to close it.
  if (text.size() > word_start) words.push_back(text.substr(word_start));
  return words;
}

}  // namespace quorvane::platform
