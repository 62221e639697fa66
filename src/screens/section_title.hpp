// Styled text for labels, and the builder of section headings shared by the menu and the about page.
#pragma once

#include <imgui.h>

#include <optional>
#include <string>

#include "screens/fonts.hpp"

namespace quorvane::screens {

struct StyledText {
  std::string text;
  bool strong = false;               // drawn in the strong text colour
  std::optional<FontFamily> family;  // unset: the default proportional family
  std::optional<float> size;         // unset: the default size
};

// Strong text; in "titre_gras" only when `bold` (that family exists only when the font was read).
StyledText section_title(std::string text, bool bold);

// Text in the heading style.
StyledText heading_text(std::string text);

// The font a styled text is drawn with, falling back to the proportional family, then to the
// toolkit's current font, when the asked one was not built.
ImFont* font_of(const StyledText& styled);
ImVec2 styled_text_size(const StyledText& styled);

// A plain label at the cursor, logged under its text.
void styled_label(const StyledText& styled);

}  // namespace quorvane::screens
