/*
 * Edits TrueType files a whole table at a time: split reads the table directory into a map from
 * tag to table bytes, callers change or add tables, and join writes a fresh directory with new
 * checksums and 4-byte-aligned tables in tag order. with_unicode_map swaps in a single format 12
 * cmap, with_glyph rebuilds glyf and loca with long offsets, and composite_bomb chains
 * unicode_map, with_glyph and with_unicode_map into a font whose characters all map to one glyph
 * of many components. FreeType is used only for reading, in unicode_map.
 */
#include "support/font_tables.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace quorvane::testing {

const Bytes& system_bold_font() {
  // Read once on first call and kept for the process; an unreadable file gives an empty vector
  // because the stream iterators then yield nothing.
  static const Bytes bytes = [] {
    std::ifstream in(kSystemBoldFont, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  return bytes;
}

namespace {

using Tag = std::array<char, 4>;
using Tables = std::map<Tag, Bytes>;

Tag tag(const char* name) {
  return {name[0], name[1], name[2], name[3]};
}

// Big-endian, as sfnt stores numbers; at() makes a truncated font throw std::out_of_range.
std::uint32_t read_u32(const Bytes& b, std::size_t at) {
  return std::uint32_t{b.at(at)} << 24 | std::uint32_t{b.at(at + 1)} << 16 |
         std::uint32_t{b.at(at + 2)} << 8 | b.at(at + 3);
}
std::uint16_t read_u16(const Bytes& b, std::size_t at) {
  return static_cast<std::uint16_t>(b.at(at) << 8 | b.at(at + 1));
}
void put_u16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v >> 8));
  b.push_back(static_cast<std::uint8_t>(v));
}
void put_u32(Bytes& b, std::uint32_t v) {
  put_u16(b, static_cast<std::uint16_t>(v >> 16));
  put_u16(b, static_cast<std::uint16_t>(v));
}
void set_u16(Bytes& b, std::size_t at, std::uint16_t v) {
  b.at(at) = static_cast<std::uint8_t>(v >> 8);
  b.at(at + 1) = static_cast<std::uint8_t>(v);
}

struct Sfnt {
  std::uint32_t version = 0;
  Tables tables;
};

// The directory starts at byte 12 with one 16-byte record per table: tag, checksum, offset,
// length. The stored checksum is dropped since join recomputes it, and a repeated tag keeps its
// last record.
Sfnt split(const Bytes& font) {
  Sfnt sfnt;
  sfnt.version = read_u32(font, 0);
  const std::size_t count = read_u16(font, 4);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t record = 12 + 16 * i;
    const std::uint32_t offset = read_u32(font, record + 8);
    const std::uint32_t length = read_u32(font, record + 12);
    // Widening offset before adding keeps offset plus length from wrapping in 32 bits where size_t
    // is wider.
    if (std::size_t{offset} + length > font.size()) throw std::runtime_error("table outside the file");
    sfnt.tables[tag(reinterpret_cast<const char*>(&font[record]))] =
        Bytes(font.begin() + offset, font.begin() + offset + length);
  }
  return sfnt;
}

// Adds big-endian 32-bit words with wraparound, zero-padding a short last word: bytes 01 02 03 sum
// to 0x01020300.
std::uint32_t checksum(const Bytes& table) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < table.size(); i += 4) {
    std::uint32_t word = 0;
    for (std::size_t k = 0; k < 4; ++k) word = word << 8 | (i + k < table.size() ? table[i + k] : 0);
    sum += word;
  }
  return sum;
}

Bytes join(const Sfnt& sfnt) {
  const std::uint16_t count = static_cast<std::uint16_t>(sfnt.tables.size());
  // power is the largest power of two not above count: 11 tables give power 8, log2 3, search
  // range 128 and range shift 176 - 128 = 48.
  std::uint16_t power = 1, log2 = 0;
  while (power * 2 <= count) power *= 2, ++log2;
  Bytes out;
  put_u32(out, sfnt.version);
  put_u16(out, count);
  put_u16(out, static_cast<std::uint16_t>(power * 16));
  put_u16(out, log2);
  put_u16(out, static_cast<std::uint16_t>(count * 16 - power * 16));
  // Offsets are rounded up to multiples of 4 to match the padding the second loop adds, so a
  // 13-byte table moves the next offset by 16.
  std::size_t offset = 12 + 16 * std::size_t{count};
  // std::map walks tags in byte order, so the directory comes out sorted by tag.
  for (const auto& [name, table] : sfnt.tables) {
    out.insert(out.end(), name.begin(), name.end());
    put_u32(out, checksum(table));
    put_u32(out, static_cast<std::uint32_t>(offset));
    put_u32(out, static_cast<std::uint32_t>(table.size()));
    offset += (table.size() + 3) & ~std::size_t{3};
  }
  for (const auto& entry : sfnt.tables) {
    out.insert(out.end(), entry.second.begin(), entry.second.end());
    out.resize((out.size() + 3) & ~std::size_t{3}, 0);
  }
  return out;
}

}  // namespace

UnicodeMap unicode_map(const Bytes& font) {
  UnicodeMap map;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return map;
  FT_Face face = nullptr;
  // FreeType reads the face straight from font's buffer; the face is closed before returning, so
  // the buffer need only live through this call.
  if (FT_New_Memory_Face(library, font.data(), static_cast<FT_Long>(font.size()), 0, &face) == 0) {
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) {
      FT_UInt glyph = 0;
      // FreeType reports glyph 0 once the characters run out, which ends the loop.
      for (FT_ULong c = FT_Get_First_Char(face, &glyph); glyph != 0; c = FT_Get_Next_Char(face, c, &glyph))
        map[static_cast<char32_t>(c)] = static_cast<std::uint16_t>(glyph);
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return map;
}

Bytes with_unicode_map(const Bytes& font, const UnicodeMap& map) {
  // One Windows UCS-4 subtable (format 12), a group per run of codepoints with consecutive glyphs.
  std::vector<std::array<std::uint32_t, 3>> groups;
  // The map is sorted by codepoint, so each group is start, end, first glyph and grows while both
  // advance by one: 'a'->5, 'b'->6, 'c'->7 make {0x61, 0x63, 5}, and 'd'->9 starts a new group.
  for (const auto& [c, glyph] : map) {
    if (!groups.empty() && groups.back()[1] + 1 == c &&
        groups.back()[2] + (groups.back()[1] - groups.back()[0]) + 1 == glyph) {
      groups.back()[1] = c;
    } else {
      groups.push_back({c, c, glyph});
    }
  }
  Bytes cmap;
  put_u16(cmap, 0);   // version
  put_u16(cmap, 1);   // one subtable
  put_u16(cmap, 3);   // Windows
  put_u16(cmap, 10);  // UCS-4
  // 12 skips the 4-byte cmap header and the single 8-byte encoding record.
  put_u32(cmap, 12);  // its offset
  put_u16(cmap, 12);  // format
  put_u16(cmap, 0);
  // The subtable length is a 16-byte header plus 12 bytes per group.
  put_u32(cmap, static_cast<std::uint32_t>(16 + 12 * groups.size()));
  put_u32(cmap, 0);  // language
  put_u32(cmap, static_cast<std::uint32_t>(groups.size()));
  for (const auto& group : groups)
    for (std::uint32_t v : group) put_u32(cmap, v);
  Sfnt sfnt = split(font);
  // Any previous cmap is overwritten, dropping all its other subtables.
  sfnt.tables[tag("cmap")] = std::move(cmap);
  return join(sfnt);
}

Bytes with_glyph(const Bytes& font, std::uint16_t glyph, const Bytes& glyph_data) {
  Sfnt sfnt = split(font);
  Bytes& head = sfnt.tables.at(tag("head"));
  const Bytes& loca = sfnt.tables.at(tag("loca"));
  const Bytes& glyf = sfnt.tables.at(tag("glyf"));
  // numGlyphs sits at byte 4 of maxp; head byte 50 is nonzero for 32-bit loca entries, while short
  // entries hold half the offset, hence the doubling.
  const std::size_t glyphs = read_u16(sfnt.tables.at(tag("maxp")), 4);
  const bool long_offsets = read_u16(head, 50) != 0;
  const auto offset = [&](std::size_t i) -> std::size_t {
    return long_offsets ? read_u32(loca, 4 * i) : 2 * std::size_t{read_u16(loca, 2 * i)};
  };
  // Rebuilt with long offsets, which reach any size.
  Bytes new_glyf, new_loca;
  // Every other glyph is copied from its old loca range; each is padded to 4 bytes, and a glyph
  // index of numGlyphs or more replaces nothing though the tables are still rebuilt.
  for (std::size_t i = 0; i < glyphs; ++i) {
    put_u32(new_loca, static_cast<std::uint32_t>(new_glyf.size()));
    if (i == glyph) {
      new_glyf.insert(new_glyf.end(), glyph_data.begin(), glyph_data.end());
    } else {
      new_glyf.insert(new_glyf.end(), glyf.begin() + static_cast<std::ptrdiff_t>(offset(i)),
                      glyf.begin() + static_cast<std::ptrdiff_t>(offset(i + 1)));
    }
    new_glyf.resize((new_glyf.size() + 3) & ~std::size_t{3}, 0);
  }
  // The extra entry marks where the last glyph ends, giving numGlyphs + 1 entries.
  put_u32(new_loca, static_cast<std::uint32_t>(new_glyf.size()));
  // head is a reference into sfnt.tables, so switching it to long offsets reaches the joined font
  // and matches the new loca.
  set_u16(head, 50, 1);
  sfnt.tables[tag("loca")] = std::move(new_loca);
  sfnt.tables[tag("glyf")] = std::move(new_glyf);
  return join(sfnt);
}

// Each component is flags, glyph index and two signed byte offsets; all but the last set the
// more-components flag, and a count of 0 leaves only the header.
Bytes composite_glyph(std::uint16_t component, std::size_t count) {
  constexpr std::uint16_t kArgsAreXyValues = 0x0002;
  constexpr std::uint16_t kMoreComponents = 0x0020;
  Bytes glyph;
  put_u16(glyph, 0xFFFF);                         // a negative contour count: composite
  for (int i = 0; i < 4; ++i) put_u16(glyph, 0);  // bounding box
  for (std::size_t i = 0; i < count; ++i) {
    put_u16(glyph, static_cast<std::uint16_t>(kArgsAreXyValues | (i + 1 < count ? kMoreComponents : 0)));
    put_u16(glyph, component);
    glyph.push_back(0);  // byte offsets: x, then y
    glyph.push_back(0);
  }
  return glyph;
}

Bytes composite_bomb(const Bytes& font, std::size_t components) {
  UnicodeMap map = unicode_map(font);
  // Both 'a' and ' ' must be in the face's map, or at() throws std::out_of_range.
  const std::uint16_t bomb = map.at(U'a');
  const Bytes with_bomb = with_glyph(font, bomb, composite_glyph(map.at(U' '), components));
  // With every glyph the same, no two codepoints form a consecutive run, so with_unicode_map
  // writes one group per codepoint.
  for (auto& entry : map) entry.second = bomb;
  return with_unicode_map(with_bomb, map);
}

}  // namespace quorvane::testing
