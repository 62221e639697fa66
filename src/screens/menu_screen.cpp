/*
 * Draws the settings menu: an about button, then a centred column of sections whose sliders,
 * checkboxes and range rows edit app.settings in place, then the Play and Train buttons that start
 * the game. Each frame menu_panel opens the full-window panel, pushes the default item width and
 * calls menu_screen, which draws the column and then strips the vertical scroll range. The
 * square-size slider's upper bound comes from the monitor height, and the first frame that reaches
 * it sets the size to that bound, recorded in app.square_size_initialised. Section titles use the
 * bold family only when app.bold_titles is set.
 */
#include "screens/menu_screen.hpp"

#include <imgui.h>

#include <algorithm>
#include <optional>

#include "engine/game_start.hpp"
#include "platform/geometry.hpp"
#include "screens/fonts.hpp"
#include "screens/panel.hpp"
#include "screens/range_editors.hpp"
#include "screens/section_title.hpp"
#include "screens/style.hpp"
#include "screens/widget_log.hpp"
#include "screens/widgets.hpp"

namespace quorvane::screens {

namespace {

// Pushed as the default item width by menu_panel for the whole menu, so every slider that sets no
// width of its own gets this rail.
constexpr float MENU_SLIDER_WIDTH = 150.0f;  // the rail of every plain slider
constexpr float SECTION_SPACE = 15.0f;
// Lower bound of the square-size slider and also the floor of its upper bound, so that slider's
// range never inverts.
constexpr float MIN_SQUARE_SIZE = 400.0f;
// Upper bound of the square-size slider while the platform reports no monitor size.
constexpr float FALLBACK_SQUARE_MAX = 1080.0f;
const ImVec2 START_BUTTON_SIZE{200.0f, 80.0f};
constexpr ImU32 PLUS25_FILL = IM_COL32(34, 197, 94, 255);
constexpr ImU32 PLUS50_FILL = IM_COL32(22, 163, 74, 255);
// Tooltip shown while the pointer is over the opposite-rotation checkbox.
constexpr const char* OPPOSITE_ROTATION_HINT =
    "Décoché : les deux carrés tournent ensemble, du même angle — les deux yeux voient le même plan incliné, "
    "sans disparité torsionnelle.\n"
    "Coché : chaque carré prend la moitié de l'angle affiché, en sens inverse — le patient doit "
    "cyclofusionner.";

// Each centred helper measures its widget first, then has centre_next place the next item so that
// this width sits in the middle of the column.
void centred_slider(const char* label, float& field, float lo, float hi) {
  centre_next(plain_slider_width(label));
  plain_slider(label, field, lo, hi);
}

void centred_checkbox(const char* label, bool& value) {
  centre_next(checkbox_width(label));
  logged_checkbox(label, value);
}

void centred_label(const StyledText& styled) {
  centre_next(styled_text_size(styled).x);
  styled_label(styled);
}

// A title, then the separator across the column.
void section(const char* title, bool bold) {
  centred_label(section_title(title, bold));
  ImGui::Separator();
}

void spaced_section(const char* title, bool bold) {
  add_space(SECTION_SPACE);
  section(title, bold);
}

void opposite_rotation_checkbox(bool& value) {
  centred_checkbox(kOppositeRotationLabel, value);
  // IsItemHovered asks about the last item drawn, so this test must come right after the checkbox.
  if (ImGui::IsItemHovered()) {
    ImGui::BeginTooltip();
    // Wrapped at the width the toolkit's own help texts use.
    ImGui::PushTextWrapPos(ImGui::GetFontSize() * 35.0f);
    ImGui::TextUnformatted(OPPOSITE_ROTATION_HINT);
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
  }
}

// The largest square the settings allow: the monitor's height, never below MIN_SQUARE_SIZE, or
// FALLBACK_SQUARE_MAX while the monitor is unknown.
float square_size_limit(const std::optional<platform::Vec2>& monitor_size) {
  // Example: a 1080-high monitor gives 1080; a 300-high one gives 400, the floor.
  if (!monitor_size) return FALLBACK_SQUARE_MAX;
  return std::max(monitor_size->y, MIN_SQUARE_SIZE);
}

// Sets the square size to the limit on the first call of the run, then keeps it within
// [MIN_SQUARE_SIZE, limit]. Returns the limit.
float apply_square_size_limit(engine::App& app, const std::optional<platform::Vec2>& monitor_size) {
  const float limit = square_size_limit(monitor_size);
  // Only the first call of the run moves the size to the limit, so the squares start as large as
  // the monitor allows and later user choices are kept.
  if (!app.square_size_initialised) {
    app.settings.square_size = limit;
    app.square_size_initialised = true;
  }
  // Clamped on every call: with a stored 1080 and a new limit of 768 the size becomes 768, and a
  // size below 400 becomes 400.
  app.settings.square_size = std::min(limit, std::max(MIN_SQUARE_SIZE, app.settings.square_size));
  return limit;
}

void about_button(engine::Screen& screen) {
  if (filled_button("À propos", ACCENT_BLUE, kWhite)) screen = engine::Screen::About;
}

void paddle_width_row(float& paddle_width) {
  // The presets set exact values, 1.25 or 1.5, inside the slider's 0.5 to 2.0 range, rather than
  // adding to the current width.
  plain_slider("Largeur de la raquette (×)", paddle_width, 0.5f, 2.0f);
  add_row_space(20.0f);
  if (filled_button("+25%", PLUS25_FILL, kWhite)) paddle_width = 1.25f;
  add_row_space(10.0f);
  if (filled_button("+50%", PLUS50_FILL, kWhite)) paddle_width = 1.5f;
}

void start_buttons(engine::App& app, platform::Context& ctx) {
  ImGui::PushFont(find_font(FontFamily::Proportional, START_BUTTON_TEXT_SIZE));
  const bool play = ImGui::Button("Play", START_BUTTON_SIZE);
  log_last_item("Play");
  // The action runs right after its button, before anything else is drawn.
  if (play) engine::start_game(app, ctx, false);
  ImGui::SameLine();
  const bool train = ImGui::Button("Train", START_BUTTON_SIZE);
  log_last_item("Train");
  // Both buttons call start_game; the last argument is false for Play and true for Train.
  if (train) engine::start_game(app, ctx, true);
  ImGui::PopFont();
}

void settings_panel(engine::App& app, float range_label_width, float range_slider_width,
                    platform::Context& ctx) {
  engine::Settings& s = app.settings;
  // Read once, so every section title in this frame takes the same family.
  const bool bold = app.bold_titles;

  add_space(20.0f);
  const StyledText heading = heading_text("Réglages du stéréogramme");
  centred_label(heading);

  add_space(10.0f);
  section("Vergence horizontale (Δ) — divergence ↔ convergence", bold);
  horizontal_range_row(range_label_width, range_slider_width, s.horizontal_min, s.horizontal_max);
  centred_slider("Vitesse de variation (Δ/s)", s.horizontal_speed, 1.0f, 5.0f);

  spaced_section("Vergence verticale (Δ)", bold);
  vertical_range_row(range_label_width, range_slider_width, s.vertical_min, s.vertical_max);
  centred_slider("Vitesse de variation verticale (Δ/s)", s.vertical_speed, 0.2f, 3.0f);

  spaced_section("Rotation, cyclophorie (°)", bold);
  rotation_range_row(range_label_width, range_slider_width, s.rotation_min, s.rotation_max);
  centred_slider("Vitesse de rotation (°/s)", s.rotation_speed, 0.2f, 3.0f);
  opposite_rotation_checkbox(s.opposite_rotation);

  spaced_section("Affichage", bold);
  centred_slider("Densité de l'écran (PPI)", s.screen_ppi, 50.0f, 300.0f);
  centred_checkbox("Filtre cyan sur l'œil droit", s.cyan_on_right_eye);
  centred_checkbox("Son activé", s.sound_on);
  // The limit is applied before the slider is drawn, so the slider always shows a value inside its
  // own range.
  const float limit = apply_square_size_limit(app, ctx.input.monitor_size);
  centred_slider("Taille des carrés (px)", s.square_size, MIN_SQUARE_SIZE, limit);
  centred_slider("Densité des points (×)", s.dot_density, 3.0f, 5.0f);

  spaced_section("Balle", bold);
  centred_slider("Densité des points de la balle (×)", s.ball_dot_density, 3.0f, 5.0f);
  centred_slider("Relief de la balle (Δ)", s.ball_relief, 0.5f, 2.0f);
  centred_slider("Taille de la balle (×)", s.ball_size, 0.5f, 2.0f);
  centred_slider("Vitesse de la balle (carrés/s)", s.ball_speed, 0.2f, 1.5f);

  spaced_section("Raquette", bold);
  paddle_width_row(s.paddle_width);
  centred_slider("Vitesse de la raquette (carrés/s)", s.paddle_speed, 0.1f, 0.8f);
  centred_slider("Relief de la raquette (Δ)", s.paddle_relief, 0.5f, 2.0f);

  add_space(20.0f);
  // Two start buttons plus the SameLine gap between them, so the pair is centred as one block;
  // this must change with START_BUTTON_SIZE or with the buttons in start_buttons.
  centre_next(START_BUTTON_SIZE.x * 2.0f + ImGui::GetStyle().ItemSpacing.x);
  start_buttons(app, ctx);
}

// The body of the menu's centred column.
void settings_column(engine::App& app, float range_label_width, float range_slider_width,
                     platform::Context& ctx) {
  settings_panel(app, range_label_width, range_slider_width, ctx);
}

}  // namespace

void menu_screen(engine::App& app, float range_label_width, float range_slider_width,
                 platform::Context& ctx) {
  // Clicking only changes app.screen; the rest of this frame's menu is still drawn.
  about_button(app.screen);
  settings_column(app, range_label_width, range_slider_width, ctx);
  // The menu never scrolls, not even when keyboard navigation (kept for pressing buttons from the
  // keyboard) focuses an item below the window's edge: a short window cuts the panel off.
  remove_scroll_range(ScrollAxis::Vertical);
}

void menu_panel(engine::App& app, platform::Context& ctx) {
  begin_full_window_panel("##menu", ctx.input.content_rect);
  // The pushed width is popped before End, keeping the toolkit's item-width stack balanced across
  // frames.
  ImGui::PushItemWidth(MENU_SLIDER_WIDTH);
  menu_screen(app, RANGE_LABEL_WIDTH, RANGE_SLIDER_WIDTH, ctx);
  ImGui::PopItemWidth();
  ImGui::End();
}

}  // namespace quorvane::screens
