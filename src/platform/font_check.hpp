// Whether the bytes of a font file hold a face that the GUI's FreeType atlas builder can build
// every wanted glyph from, with bounded work. FreeType reads the file without trusting its offsets
// but puts no limit on how much a glyph asks for; the check first walks each glyph's components
// without loading them whole, then asks FreeType, glyph by glyph and with the builder's own
// settings, what the builder will ask, because the builder stops the program on a glyph it cannot
// load or render.
#pragma once

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace quorvane::platform {

// How the atlas will use a face.
struct FontUse {
  std::span<const float> sizes;     // every pixel size the face is built at
  const ImWchar* ranges = nullptr;  // the glyph ranges handed to the atlas, zero-terminated
  unsigned builder_flags = 0;       // the atlas' ImGuiFreeTypeBuilderFlags
};

// Far beyond any text face (accented letters take two or three components, the largest glyphs of
// common faces a few hundred points), and small enough that a face within them builds at once.
inline constexpr std::size_t kMaxGlyphComponents = 256;  // in a glyph's whole tree of components
inline constexpr std::size_t kMaxGlyphNesting = 8;       // components of components
inline constexpr std::size_t kMaxGlyphPoints = 8192;     // outline points of a glyph, all components
// For the whole check: what the atlas may load and render from the face, over all its sizes.
// DejaVu Sans Bold takes about 70,000 points and 180,000 pixels.
inline constexpr std::size_t kFontPointBudget = 1'000'000;
inline constexpr std::size_t kFontPixelBudget = 2'000'000;

// What a check did, counted as its limits count it.
struct FontCheckWork {
  std::size_t glyph_loads = 0;     // FreeType glyph loads, the walks of components included
  std::size_t components = 0;      // components the walks went into
  std::size_t outline_points = 0;  // points of the glyphs loaded whole, components expanded
  std::size_t bitmap_pixels = 0;   // pixels of the rendered glyphs the atlas would take
};

// Empty when the atlas can take the face; otherwise a short French reason for refusing it. `work`,
// when given, receives what the check did.
std::optional<std::string> font_problem(std::span<const std::uint8_t> bytes, const FontUse& use,
                                        FontCheckWork* work = nullptr);

}  // namespace quorvane::platform
