/*
 * Builds StyledText values for section titles and the heading style, then resolves and draws them.
 * font_of picks the font for a styled text, and both styled_text_size and styled_label go through
 * it, so the width used for centring is measured with the same font that draws.
 */
#include "screens/section_title.hpp"

#include <utility>

#include "screens/style.hpp"
#include "screens/widget_log.hpp"

namespace quorvane::screens {

StyledText section_title(std::string text, bool bold) {
  StyledText styled;
  styled.text = std::move(text);
  styled.strong = true;
  if (bold) styled.family = FontFamily::TitreGras;
  return styled;
}

StyledText heading_text(std::string text) {
  StyledText styled;
  styled.text = std::move(text);
  styled.size = kHeadingFontSize;
  return styled;
}

ImFont* font_of(const StyledText& styled) {
  const float size = styled.size.value_or(kDefaultFontSize);
  ImFont* font = find_font(styled.family.value_or(FontFamily::Proportional), size);
  if (font == nullptr) font = find_font(FontFamily::Proportional, size);
  return font != nullptr ? font : ImGui::GetFont();
}

ImVec2 styled_text_size(const StyledText& styled) {
  ImFont* font = font_of(styled);
  // Measured at the chosen font's own size, on one line that never wraps.
  return font->CalcTextSizeA(font->FontSize, FLT_MAX, 0.0f, styled.text.c_str());
}

void styled_label(const StyledText& styled) {
  ImGui::PushFont(font_of(styled));
  // Push and pop sit under the same condition, keeping the toolkit's colour stack balanced.
  if (styled.strong) ImGui::PushStyleColor(ImGuiCol_Text, kStrongTextColour);
  ImGui::TextUnformatted(styled.text.c_str());
  log_last_item(styled.text);
  if (styled.strong) ImGui::PopStyleColor();
  ImGui::PopFont();
}

}  // namespace quorvane::screens
