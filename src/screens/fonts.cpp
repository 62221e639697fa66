#include "screens/fonts.hpp"

#include <imgui.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/assets.hpp"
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
constexpr float kProportionalSizes[] = {DEFAULT_FONT_SIZE, TITLE_FONT_SIZE, HEADING_FONT_SIZE,
                                        START_FONT_SIZE};
// Section titles: the menu's at the body size, the about page's at 16.
constexpr float kBoldSizes[] = {DEFAULT_FONT_SIZE, TITLE_FONT_SIZE};

std::string font_name(FontFamily family, float size) {
  char name[40];
  std::snprintf(name, sizeof name, "%s-%g", family == FontFamily::TitreGras ? "titre_gras" : "proportional",
                static_cast<double>(size));
  return name;
}

ImFont* add_proportional(ImGuiIO& io, float size, const ImWchar* ranges, bool merge) {
  std::span<const std::uint8_t> ui_font = engine::asset_bytes(engine::Asset::UiFont);
  ImFontConfig config;
  config.FontDataOwnedByAtlas = false;  // the bytes are embedded in the program
  config.MergeMode = merge;
  config.OversampleH = 2;
  if (!merge)
    std::snprintf(config.Name, sizeof config.Name, "%s", font_name(FontFamily::Proportional, size).c_str());
  return io.Fonts->AddFontFromMemoryTTF(const_cast<std::uint8_t*>(ui_font.data()),
                                        static_cast<int>(ui_font.size()), size, &config, ranges);
}

}  // namespace

void install_fonts(ImGuiIO& io, std::span<const std::uint8_t> bold_font) {
  io.Fonts->Clear();
  for (float size : kProportionalSizes) add_proportional(io, size, kTextRanges, false);
  add_proportional(io, COUNTER_FONT_SIZE, kCounterRanges, false);
  if (!bold_font.empty()) {
    for (float size : kBoldSizes) {
      ImFontConfig config;
      // The atlas keeps (and frees) its own copy, so the caller's bytes may go.
      void* copy = IM_ALLOC(bold_font.size());
      std::memcpy(copy, bold_font.data(), bold_font.size());
      config.FontDataOwnedByAtlas = true;
      config.OversampleH = 2;
      std::snprintf(config.Name, sizeof config.Name, "%s", font_name(FontFamily::TitreGras, size).c_str());
      io.Fonts->AddFontFromMemoryTTF(copy, static_cast<int>(bold_font.size()), size, &config, kTextRanges);
      // Characters missing from the bold face come from the proportional family.
      add_proportional(io, size, kTextRanges, true);
    }
  }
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
