// The fonts of the program: the default proportional family (DejaVu Sans, embedded) at the sizes
// the screens use, and, when the system bold font could be read, the family "titre_gras".
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

struct ImFont;
struct ImGuiIO;

namespace quorvane::screens {

enum class FontFamily { Proportional, TitreGras };

inline constexpr float kDefaultFontSize = 14.0f;
inline constexpr float kTitleFontSize = 16.0f;
inline constexpr float kHeadingFontSize = 20.0f;  // the heading text style
inline constexpr float START_BUTTON_TEXT_SIZE = 32.0f;
inline constexpr float COUNTER_FONT_SIZE = 144.0f;  // digits and '/' only

// Why the atlas cannot take these bytes as the bold face (a short French reason), or nothing when
// it can: the face opens, and every glyph "titre_gras" takes from it loads and renders at every
// size it is built at. Characters the face lacks come from the proportional font behind it. The
// work is bounded by nothing but the face: run it where that cannot hurt (prove_bold_font).
std::optional<std::string> bold_font_problem(std::span<const std::uint8_t> bold_font);

// The check, then the atlas' own work on the face: its glyphs built at every size and the texture
// made. What the sealed helper does with the bytes of the bold font file.
std::optional<std::string> prove_bold_font(std::span<const std::uint8_t> bold_font);

// Replaces the atlas' fonts and applies the screens' theme to the current context. With bold bytes,
// which prove_bold_font must have accepted, "titre_gras" is the bold face with the proportional
// glyphs behind it for characters it lacks.
void install_fonts(ImGuiIO& io, std::span<const std::uint8_t> bold_font);

// The font of a family at one of the built sizes; nullptr when that font was not built.
ImFont* find_font(FontFamily family, float size);

}  // namespace quorvane::screens
