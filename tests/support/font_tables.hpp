// A small editor of TrueType files, to make damaged and cut-down faces from a sound one at test
// time: a new Unicode map, a glyph replaced by other bytes, a composite glyph of many components.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace quorvane::testing {

using Bytes = std::vector<std::uint8_t>;
using UnicodeMap = std::map<char32_t, std::uint16_t>;  // codepoint to glyph index

// The sound bold face the program is built with here, and its bytes (empty when it cannot be read).
inline constexpr const char* kSystemBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const Bytes& system_bold_font();

// The face's Unicode map as FreeType reads it; empty when the face does not open.
UnicodeMap unicode_map(const Bytes& font);

// The font with its character maps replaced by one Unicode map holding exactly `map`.
Bytes with_unicode_map(const Bytes& font, const UnicodeMap& map);

// The font with the outline data of one glyph replaced by `glyph_data`.
Bytes with_glyph(const Bytes& font, std::uint16_t glyph, const Bytes& glyph_data);

// The bytes of a composite glyph made of `count` references to `component`, each at offset 0.
Bytes composite_glyph(std::uint16_t component, std::size_t count);

// The font with its glyph of 'a' made of `components` references to the empty space glyph, and
// every codepoint of its Unicode map pointing at that glyph: otherwise sound, but each load of any
// character walks every component.
Bytes composite_bomb(const Bytes& font, std::size_t components);

}  // namespace quorvane::testing
