// Whether the bytes of a font file hold a face that the GUI's FreeType atlas builder can build
// every wanted glyph from. FreeType reads the file without trusting its offsets, but the builder
// stops the program on a glyph it cannot load or render: the check asks FreeType, glyph by glyph
// and with the builder's own settings, what the builder will ask. How much work a glyph asks for
// is bounded by nothing but the face, so the check runs where that is bounded (font_proof.hpp).
#pragma once

#include <imgui.h>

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

// Empty when the atlas can take the face; otherwise a short French reason for refusing it.
std::optional<std::string> font_problem(std::span<const std::uint8_t> bytes, const FontUse& use);

}  // namespace quorvane::platform
