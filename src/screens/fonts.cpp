#include "screens/fonts.hpp"

#include <imgui.h>
#include <imgui_freetype.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/assets.hpp"
#include "platform/font_check.hpp"
#include "platform/font_proof.hpp"
#include "screens/style.hpp"

namespace quorvane::screens {

namespace {

// Latin with French letters and œ, Greek (Δ), punctuation (—, …), arrows (↔), miscellaneous
// symbols (☕) and the replacement character.
const ImWchar kTextRanges[] = {0x0020, 0x024F, 0x0370, 0x03FF, 0x2000, 0x206F, 0x2190,
                               0x21FF, 0x2600, 0x26FF, 0xFFFD, 0xFFFD, 0};
// The level counter only ever shows digits and a slash.
const ImWchar kCounterRanges[] = {0x002F, 0x0039, 0};

// Body text, the about page's titles, headings, the Play and Train captions.
constexpr float kProportionalSizes[] = {kDefaultFontSize, kTitleFontSize, kHeadingFontSize,
                                        START_BUTTON_TEXT_SIZE};
// Section titles: the menu's at the body size, the about page's at 16.
constexpr float kBoldSizes[] = {kDefaultFontSize, kTitleFontSize};

// FreeType builds the atlas: it refuses malformed faces where stb_truetype follows the file's
// offsets wherever they point. Light hinting snaps outlines to the pixel grid vertically only,
// which keeps the text widths, and so the screens' layout, closest to stb_truetype's unhinted ones.
constexpr unsigned kBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;

std::string font_name(FontFamily family, float size) {
  char name[40];
  std::snprintf(name, sizeof name, "%s-%g", family == FontFamily::TitreGras ? "titre_gras" : "proportional",
                static_cast<double>(size));
  return name;
}

ImFont* add_proportional(ImFontAtlas& atlas, float size, const ImWchar* ranges, bool merge) {
  std::span<const std::uint8_t> ui_font = engine::asset_bytes(engine::Asset::UiFont);
  ImFontConfig config;
  config.FontDataOwnedByAtlas = false;  // embedded bytes, not the atlas' to free (it copies them)
  config.MergeMode = merge;
  if (!merge)
    std::snprintf(config.Name, sizeof config.Name, "%s", font_name(FontFamily::Proportional, size).c_str());
  return atlas.AddFontFromMemoryTTF(const_cast<std::uint8_t*>(ui_font.data()),
                                    static_cast<int>(ui_font.size()), size, &config, ranges);
}

void use_builder(ImFontAtlas& atlas) {
  atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  atlas.FontBuilderFlags = kBuilderFlags;
}

// The bold face at each of its sizes; with `fallback`, each followed by the proportional glyphs
// for the characters it lacks.
void add_bold_faces(ImFontAtlas& atlas, std::span<const std::uint8_t> bold_font, bool fallback) {
  for (float size : kBoldSizes) {
    ImFontConfig config;
    // The atlas keeps (and frees) its own copy, so the caller's bytes may go.
    void* copy = IM_ALLOC(bold_font.size());
    std::memcpy(copy, bold_font.data(), bold_font.size());
    config.FontDataOwnedByAtlas = true;
    std::snprintf(config.Name, sizeof config.Name, "%s", font_name(FontFamily::TitreGras, size).c_str());
    atlas.AddFontFromMemoryTTF(copy, static_cast<int>(bold_font.size()), size, &config, kTextRanges);
    if (fallback) add_proportional(atlas, size, kTextRanges, true);
  }
}

}  // namespace

std::optional<std::string> bold_font_problem(std::span<const std::uint8_t> bold_font) {
  platform::FontUse use;
  use.sizes = kBoldSizes;
  use.ranges = kTextRanges;
  use.builder_flags = kBuilderFlags;
  return platform::font_problem(bold_font, use);
}

std::optional<std::string> prove_bold_font(std::span<const std::uint8_t> bold_font) {
  if (auto problem = bold_font_problem(bold_font)) return problem;
  // What the atlas will then do with the face: build its glyphs at every size and make the
  // texture. The proportional glyphs behind it come from the embedded font and prove nothing.
  ImFontAtlas atlas;
  use_builder(atlas);
  add_bold_faces(atlas, bold_font, false);
  if (!atlas.Build()) return std::string(platform::kFontUnreadable);
  unsigned char* pixels = nullptr;
  int width = 0;
  int height = 0;
  atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
  if (pixels == nullptr) return std::string(platform::kFontUnreadable);
  return std::nullopt;
}

void install_fonts(ImGuiIO& io, std::span<const std::uint8_t> bold_font) {
  ImFontAtlas& atlas = *io.Fonts;
  atlas.Clear();
  use_builder(atlas);
  for (float size : kProportionalSizes) add_proportional(atlas, size, kTextRanges, false);
  add_proportional(atlas, COUNTER_FONT_SIZE, kCounterRanges, false);
  // Characters missing from the bold face come from the proportional family.
  if (!bold_font.empty()) add_bold_faces(atlas, bold_font, true);
  io.FontDefault = io.Fonts->Fonts.empty() ? nullptr : io.Fonts->Fonts[0];
  io.Fonts->Build();
  // The theme goes with the fonts: its spacing is tuned to the body size.
  apply_style(ImGui::GetStyle());
}

ImFont* find_font(FontFamily family, float size) {
  if (ImGui::GetCurrentContext() == nullptr) return nullptr;
  const std::string wanted = font_name(family, size);
  for (ImFont* font : ImGui::GetIO().Fonts->Fonts) {
    if (font->ConfigData != nullptr && wanted == font->ConfigData->Name) return font;
  }
  return nullptr;
}

}  // namespace quorvane::screens
