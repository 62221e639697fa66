// Small layout and widget helpers shared by the screens.
#pragma once

#include <imgui.h>

namespace quorvane::screens {

// A vertical gap on top of the item spacing; it also counts as content, so it lengthens a
// scrolling page.
void add_space(float points);
// Keeps the next item on the current row, `points` further than the item spacing.
void add_row_space(float points);

// Moves the cursor so that an item `width` wide stands centred in a column `column_width` wide
// whose left edge is the current line start.
void centre_next(float width, float column_width);
// The same in the whole available width.
void centre_next(float width);

// Width of the visible part of a label (before any "##").
float label_width(const char* label);
float button_width(const char* label);
float checkbox_width(const char* label);
// A plain slider: the rail at the current item width, then its label.
float plain_slider_width(const char* label);

// A button at its natural size, or at `size`, with its own fill and text colour in every state.
bool filled_button(const char* label, ImU32 fill, ImU32 text, ImVec2 size = ImVec2(0.0f, 0.0f));

// Decimals shown and aimed at while dragging over [lo, hi]: fewer for wide ranges.
int slider_decimals(float lo, float hi);

// A horizontal slider over [lo, hi] on an f32 field, worked on as a double and stored back as
// f32. The field is clamped every time the slider is shown, so a value typed into the number
// field or put there by anyone else never stays outside the range.
bool plain_slider(const char* label, float& field, float lo, float hi);

// A checkbox, logged under its label.
bool logged_checkbox(const char* label, bool& value);

// A horizontal line `width` wide at the cursor, in the separator colour.
void separator_line(float width);

enum class ScrollAxis { Horizontal, Vertical };

// Leaves the current window nothing to scroll over along `axis`: its content is reported to end
// where it starts there, so the toolkit holds that scroll at 0 whatever would move it (the
// wheel, Shift+wheel, keyboard navigation following the focus). The content is still drawn, cut
// off at the window's edge. Call it after the window's last item.
void remove_scroll_range(ScrollAxis axis);

}  // namespace quorvane::screens
