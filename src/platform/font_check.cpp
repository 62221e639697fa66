#include "platform/font_check.hpp"

#include <ft2build.h>
#include <imgui_freetype.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/font_proof.hpp"

namespace quorvane::platform {

namespace {

constexpr const char* kInvalid = kFontUnreadable;

// No glyph of a text font reaches this far from its origin, nor advances this far, in multiples
// of the pixel size (no DejaVu face goes past 1.75); a damaged file can scale or move
// its outlines anywhere, and the atlas would allocate and try to pack whatever bitmap came out.
constexpr FT_Pos kMaxGlyphExtent = 4;

void* ft_alloc(FT_Memory, long size) {
  return std::malloc(static_cast<std::size_t>(size));
}
void ft_free(FT_Memory, void* block) {
  std::free(block);
}
void* ft_realloc(FT_Memory, long, long new_size, void* block) {
  return std::realloc(block, static_cast<std::size_t>(new_size));
}

struct LibraryCloser {
  void operator()(FT_Library library) const { FT_Done_Library(library); }
};
struct FaceCloser {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using Library = std::unique_ptr<FT_LibraryRec_, LibraryCloser>;
using Face = std::unique_ptr<FT_FaceRec_, FaceCloser>;

// The builder's settings, as imgui_freetype.cpp derives them from its flags. Its library is made
// the same way (default modules, no properties from the environment).
struct BuilderSettings {
  FT_Int32 load_flags = 0;
  FT_Render_Mode render_mode = FT_RENDER_MODE_NORMAL;
  FT_Size_Request_Type size_request = FT_SIZE_REQUEST_TYPE_REAL_DIM;
  bool embolden = false;
  bool oblique = false;
};

BuilderSettings builder_settings(unsigned flags) {
  BuilderSettings s;
  if ((flags & ImGuiFreeTypeBuilderFlags_Bitmap) == 0) s.load_flags |= FT_LOAD_NO_BITMAP;
  if (flags & ImGuiFreeTypeBuilderFlags_NoHinting) s.load_flags |= FT_LOAD_NO_HINTING;
  if (flags & ImGuiFreeTypeBuilderFlags_NoAutoHint) s.load_flags |= FT_LOAD_NO_AUTOHINT;
  if (flags & ImGuiFreeTypeBuilderFlags_ForceAutoHint) s.load_flags |= FT_LOAD_FORCE_AUTOHINT;
  if (flags & ImGuiFreeTypeBuilderFlags_LightHinting) {
    s.load_flags |= FT_LOAD_TARGET_LIGHT;
  } else if (flags & ImGuiFreeTypeBuilderFlags_MonoHinting) {
    s.load_flags |= FT_LOAD_TARGET_MONO;
  } else {
    s.load_flags |= FT_LOAD_TARGET_NORMAL;
  }
  if (flags & ImGuiFreeTypeBuilderFlags_Monochrome) s.render_mode = FT_RENDER_MODE_MONO;
  if (flags & ImGuiFreeTypeBuilderFlags_LoadColor) s.load_flags |= FT_LOAD_COLOR;
  if (flags & ImGuiFreeTypeBuilderFlags_Bitmap) s.size_request = FT_SIZE_REQUEST_TYPE_NOMINAL;
  s.embolden = (flags & ImGuiFreeTypeBuilderFlags_Bold) != 0;
  s.oblique = (flags & ImGuiFreeTypeBuilderFlags_Oblique) != 0;
  return s;
}

bool within(FT_Pos value, FT_Pos limit) {
  return value >= -limit && value <= limit;
}

// Loads and renders one glyph as the builder does, and says whether the builder would get a
// bitmap it can blit, of a size it can pack.
bool glyph_builds(FT_Face face, FT_UInt glyph, const BuilderSettings& s, FT_Pos limit_26_6) {
  if (FT_Load_Glyph(face, glyph, s.load_flags) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE && slot->format != FT_GLYPH_FORMAT_BITMAP) return false;
  if (s.embolden) FT_GlyphSlot_Embolden(slot);
  if (s.oblique) FT_GlyphSlot_Oblique(slot);
  if (!within(slot->advance.x, limit_26_6)) return false;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    const bool inside = within(box.xMin, limit_26_6) && within(box.xMax, limit_26_6) &&
                        within(box.yMin, limit_26_6) && within(box.yMax, limit_26_6);
    if (!inside) return false;
  }
  if (FT_Render_Glyph(slot, s.render_mode) != 0) return false;
  const FT_Bitmap& bitmap = slot->bitmap;
  const unsigned limit_px = static_cast<unsigned>(2 * (limit_26_6 >> 6) + 2);
  if (bitmap.width > limit_px || bitmap.rows > limit_px) return false;
  return bitmap.pixel_mode == FT_PIXEL_MODE_GRAY || bitmap.pixel_mode == FT_PIXEL_MODE_MONO ||
         bitmap.pixel_mode == FT_PIXEL_MODE_BGRA;
}

// Opens the face for one size as the builder does, then asks for every glyph the atlas takes.
std::optional<std::string> problem_at_size(FT_Library library, std::span<const std::uint8_t> bytes,
                                           float size, const FontUse& use, const BuilderSettings& settings) {
  FT_Face raw_face = nullptr;
  const FT_Error opened =
      FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &raw_face);
  // A compressed table that inflates past what memory allows, say.
  if (opened == FT_Err_Out_Of_Memory) return kFontTooLarge;
  if (opened != 0) return kInvalid;
  Face face(raw_face);
  if (face->num_glyphs <= 0) return kInvalid;
  if (FT_Select_Charmap(face.get(), FT_ENCODING_UNICODE) != 0) return kInvalid;
  const FT_Long pixels = static_cast<FT_Long>(static_cast<std::uint32_t>(size));
  FT_Size_RequestRec request = {settings.size_request, 0, pixels * 64, 0, 0};
  if (FT_Request_Size(face.get(), &request) != 0) return kInvalid;
  const FT_Pos limit = kMaxGlyphExtent * pixels * 64;
  const FT_Size_Metrics& metrics = face->size->metrics;
  if (!within(metrics.ascender, limit) || !within(metrics.descender, limit) ||
      !within(metrics.height, limit)) {
    return kInvalid;
  }

  for (const ImWchar* range = use.ranges; range != nullptr && range[0] != 0 && range[1] != 0; range += 2) {
    for (FT_ULong c = range[0]; c <= range[1]; ++c) {
      const FT_UInt glyph = FT_Get_Char_Index(face.get(), c);
      if (glyph == 0) continue;
      if (!glyph_builds(face.get(), glyph, settings, limit)) return kInvalid;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> font_problem(std::span<const std::uint8_t> bytes, const FontUse& use) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return kInvalid;
  // Made as the builder makes its own: default modules, no properties from the environment.
  FT_MemoryRec_ memory = {nullptr, ft_alloc, ft_free, ft_realloc};
  FT_Library raw_library = nullptr;
  if (FT_New_Library(&memory, &raw_library) != 0) return kInvalid;
  Library library(raw_library);
  FT_Add_Default_Modules(library.get());
  const BuilderSettings settings = builder_settings(use.builder_flags);

  // A face of its own for each size, loading the glyphs in ascending order, as the builder does: a
  // damaged font's hinting programs can make a glyph depend on those loaded before it.
  for (float size : use.sizes) {
    if (auto problem = problem_at_size(library.get(), bytes, size, use, settings)) return problem;
  }
  return std::nullopt;
}

}  // namespace quorvane::platform
