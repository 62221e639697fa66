#include "platform/font_check.hpp"

#include <ft2build.h>
#include <imgui_freetype.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace quorvane::platform {

namespace {

constexpr const char* kInvalid = "police TrueType invalide";

// No glyph of a text font reaches this far from its origin, nor advances this far, in multiples
// of the pixel size (no DejaVu face goes past 1.75); a damaged file can scale or move
// its outlines anywhere, and the atlas would allocate and try to pack whatever bitmap came out.
constexpr FT_Pos kMaxGlyphExtent = 4;

// The check's allocator. FreeType grows a glyph's array of components two entries at a time, and
// reads every component a glyph lists before the walk can count them: blocks keep spare room, so
// that the growth is linear, and while the walk loads a glyph no block may pass what a glyph
// within the limits needs, so that a glyph of a million components is refused after a few thousand.
struct Allocator {
  std::size_t block_limit = SIZE_MAX;
};
// Bytes for twice the outline points of the largest glyph allowed (a vector and a tag byte each).
constexpr std::size_t kWalkBlockLimit = 2 * (kMaxGlyphPoints + 16) * (sizeof(FT_Vector) + 1);

struct alignas(std::max_align_t) BlockHeader {
  std::size_t capacity;
};

BlockHeader* header_of(void* block) {
  return static_cast<BlockHeader*>(block) - 1;
}

void* ft_alloc(FT_Memory memory, long size) {
  const std::size_t wanted = static_cast<std::size_t>(size);
  if (wanted > static_cast<Allocator*>(memory->user)->block_limit) return nullptr;
  auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + wanted));
  if (header == nullptr) return nullptr;
  header->capacity = wanted;
  return header + 1;
}
void ft_free(FT_Memory, void* block) {
  if (block != nullptr) std::free(header_of(block));
}
void* ft_realloc(FT_Memory memory, long, long new_size, void* block) {
  if (block == nullptr) return ft_alloc(memory, new_size);
  const std::size_t wanted = static_cast<std::size_t>(new_size);
  BlockHeader* header = header_of(block);
  if (wanted <= header->capacity) return block;
  const std::size_t limit = static_cast<Allocator*>(memory->user)->block_limit;
  if (wanted > limit) return nullptr;
  const std::size_t capacity = std::min(std::max(wanted, 2 * header->capacity), std::max(limit, wanted));
  auto* grown = static_cast<BlockHeader*>(std::realloc(header, sizeof(BlockHeader) + capacity));
  if (grown == nullptr) return nullptr;
  grown->capacity = capacity;
  return grown + 1;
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

// A glyph's shape as its tree of components gives it, before it is loaded whole.
struct GlyphShape {
  bool known = false;
  std::size_t height = 0;  // levels of components below it
  std::size_t components = 0;
  std::size_t points = 0;
};

// Walks a glyph's components, loading each glyph of the tree once and without its components,
// and says whether the whole glyph stays within the limits. Shapes are kept for the next sizes.
bool glyph_within_limits(FT_Face face, FT_UInt glyph, std::size_t depth, std::vector<GlyphShape>& shapes,
                         FontCheckWork& work) {
  if (glyph >= shapes.size()) return false;
  if (shapes[glyph].known) return depth + shapes[glyph].height <= kMaxGlyphNesting;
  if (depth > kMaxGlyphNesting) return false;
  ++work.glyph_loads;
  Allocator& allocator = *static_cast<Allocator*>(face->memory->user);
  allocator.block_limit = kWalkBlockLimit;
  const FT_Error loaded = FT_Load_Glyph(face, glyph, FT_LOAD_NO_RECURSE);
  allocator.block_limit = SIZE_MAX;
  if (loaded != 0) return false;
  const FT_GlyphSlot slot = face->glyph;
  GlyphShape shape;
  if (slot->format == FT_GLYPH_FORMAT_COMPOSITE) {
    if (slot->num_subglyphs > kMaxGlyphComponents) return false;
    std::vector<FT_UInt> parts(slot->num_subglyphs);
    for (FT_UInt i = 0; i < slot->num_subglyphs; ++i) {
      FT_Int index = 0;
      FT_UInt flags = 0;
      FT_Int arg1 = 0, arg2 = 0;
      FT_Matrix transform;
      if (FT_Get_SubGlyph_Info(slot, i, &index, &flags, &arg1, &arg2, &transform) != 0 || index < 0)
        return false;
      parts[i] = static_cast<FT_UInt>(index);
    }
    work.components += parts.size();
    shape.components = parts.size();
    for (FT_UInt part : parts) {
      if (!glyph_within_limits(face, part, depth + 1, shapes, work)) return false;
      const GlyphShape& sub = shapes[part];
      shape.height = std::max(shape.height, sub.height + 1);
      shape.components += sub.components;
      shape.points += sub.points;
      if (shape.components > kMaxGlyphComponents || shape.points > kMaxGlyphPoints) return false;
    }
  } else if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    shape.points = slot->outline.n_points > 0 ? static_cast<std::size_t>(slot->outline.n_points) : 0;
    if (shape.points > kMaxGlyphPoints) return false;
  }
  shape.known = true;
  shapes[glyph] = shape;
  return true;
}

// Loads and renders one glyph as the builder does, and says whether the builder would get a
// bitmap it can blit, of a size it can pack, within what is left of the pixel budget.
bool glyph_builds(FT_Face face, FT_UInt glyph, const BuilderSettings& s, FT_Pos limit_26_6,
                  FontCheckWork& work) {
  ++work.glyph_loads;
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
  const std::size_t pixels = std::size_t{bitmap.width} * bitmap.rows;
  if (work.bitmap_pixels + pixels > kFontPixelBudget) return false;
  work.bitmap_pixels += pixels;
  return bitmap.pixel_mode == FT_PIXEL_MODE_GRAY || bitmap.pixel_mode == FT_PIXEL_MODE_MONO ||
         bitmap.pixel_mode == FT_PIXEL_MODE_BGRA;
}

// Opens the face for one size as the builder does, then asks for every glyph the atlas takes.
std::optional<std::string> problem_at_size(FT_Library library, std::span<const std::uint8_t> bytes,
                                           float size, const FontUse& use, const BuilderSettings& settings,
                                           std::vector<GlyphShape>& shapes, FontCheckWork& work) {
  FT_Face raw_face = nullptr;
  const FT_Error opened =
      FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &raw_face);
  if (opened != 0) return kInvalid;
  Face face(raw_face);
  if (face->num_glyphs <= 0) return kInvalid;
  shapes.resize(static_cast<std::size_t>(face->num_glyphs));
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
      // The walk bounds what the whole load below, and the builder's, will go through.
      if (!glyph_within_limits(face.get(), glyph, 0, shapes, work)) return kInvalid;
      if (work.outline_points + shapes[glyph].points > kFontPointBudget) return kInvalid;
      work.outline_points += shapes[glyph].points;
      if (!glyph_builds(face.get(), glyph, settings, limit, work)) return kInvalid;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> font_problem(std::span<const std::uint8_t> bytes, const FontUse& use,
                                        FontCheckWork* work) {
  FontCheckWork ignored;
  FontCheckWork& counted = work != nullptr ? *work : ignored;
  counted = {};
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return kInvalid;
  Allocator allocator;
  FT_MemoryRec_ memory = {&allocator, ft_alloc, ft_free, ft_realloc};
  FT_Library raw_library = nullptr;
  if (FT_New_Library(&memory, &raw_library) != 0) return kInvalid;
  Library library(raw_library);
  FT_Add_Default_Modules(library.get());
  const BuilderSettings settings = builder_settings(use.builder_flags);

  // A face of its own for each size, loading the glyphs in ascending order, as the builder does: a
  // damaged font's hinting programs can make a glyph depend on those loaded before it. The walks
  // load without hinting, so they change nothing of that.
  std::vector<GlyphShape> shapes;
  for (float size : use.sizes) {
    if (auto problem = problem_at_size(library.get(), bytes, size, use, settings, shapes, counted))
      return problem;
  }
  return std::nullopt;
}

}  // namespace quorvane::platform
