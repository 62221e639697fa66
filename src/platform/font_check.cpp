#include "platform/font_check.hpp"

#include <climits>
#include <vector>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <imstb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace quorvane::platform {

bool is_usable_font(std::span<const std::uint8_t> bytes) {
  // The font reader trusts the offsets in the file; refuse files too short to hold a table
  // directory before asking it anything.
  if (bytes.size() < 12 || bytes.size() > static_cast<std::size_t>(INT_MAX)) return false;
  const int offset = stbtt_GetFontOffsetForIndex(bytes.data(), 0);
  if (offset < 0) return false;
  stbtt_fontinfo info;
  if (stbtt_InitFont(&info, bytes.data(), offset) == 0) return false;
  return stbtt_FindGlyphIndex(&info, 'A') != 0;
}

}  // namespace quorvane::platform
