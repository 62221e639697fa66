/*
 * Draws the about page with Dear ImGui: a heading and version line, then a fixed-width column of
 * titled sections (donation button, goal and modes texts, the controls table, the usage-statistics
 * checkbox), then a back button. about_panel opens the full-window panel and calls about_screen,
 * which puts everything in a scroll child; about_box and about_content lay out the column,
 * centring items one by one with centre_next. The back button sets the screen to Menu, the
 * checkbox writes into the caller's consent flag, and the donate button sends an OpenUrl through
 * the context.
 */
#include "screens/about_screen.hpp"

#include <algorithm>
#include <string>

#include "build_settings.hpp"
#include "screens/fonts.hpp"
#include "screens/panel.hpp"
#include "screens/section_title.hpp"
#include "screens/style.hpp"
#include "screens/widget_log.hpp"
#include "screens/widgets.hpp"

namespace quorvane::screens {

// Seven rows, as the extern declaration says; controls_grid measures every row and
// controls_help_rows draws one table row per entry in this order.
const ControlHelp CONTROLS_HELP[7] = {
    {"Espace",
     "Démarrer / mettre en pause / reprendre l'oscillation du stéréogramme (elle démarre de toute façon "
     "d'elle-même 30 s après le lancement de la balle, et repart 30 s après chaque pause)"},
    {"Ctrl + Espace",
     "Ramener le stéréogramme au neutre (aucun décalage, aucune rotation) et le mettre en pause — utile si "
     "le "
     "patient perd la fusion"},
    {"Entrée", "Lancer ou relancer la balle"},
    {"Flèche gauche / droite", "Déplacer la raquette (mode Play) — lance aussi la balle"},
    {"M", "Couper / réactiver le son"},
    {"Échap", "Quitter la partie, retour au menu"},
    {"Manette (optionnelle)", "Stick gauche/droit ou D-pad : raquette — bouton A : lancer la balle"},
};

namespace {

const ImVec2 BACK_BUTTON_SIZE{160.0f, 40.0f};
// Opaque yellow fill of the donation button, whose caption is drawn in kBlack.
constexpr ImU32 DONATE_FILL = IM_COL32(255, 221, 0, 255);

constexpr const char* kSupportText =
    "Ce logiciel est développé et diffusé gratuitement. Pour soutenir son développement :";

constexpr const char* kGoalText =
    "Quorvane est un outil d'entraînement à la fusion binoculaire, destiné à un usage en orthoptie. Il "
    "présente "
    "un stéréogramme anaglyphe (nuage de points aléatoires, filtre rouge/cyan) dont le carré de points "
    "oscille "
    "selon trois cycles indépendants et réglables par le praticien : convergence / divergence horizontale, "
    "fusion "
    "verticale, et cyclophorie (rotation). L'exercice sollicite ainsi activement la fusion binoculaire dans "
    "ses "
    "trois composantes.\n\n"
    "La rotation se règle selon deux modes. Par défaut les deux carrés tournent ensemble : les deux yeux "
    "voient le "
    "même plan incliné, sans disparité torsionnelle à compenser. L'option « Sens opposés » les fait au "
    "contraire "
    "tourner en opposition, chacun de la moitié de l'angle affiché — la disparité torsionnelle est alors "
    "réelle et "
    "doit être cyclofusionnée.\n\n"
    "Pour soutenir l'attention et la motivation du patient pendant l'exercice, le stéréogramme sert de "
    "support "
    "visuel à un mini-jeu (serious game) plutôt qu'à un simple stimulus statique.";

constexpr const char* kModesText =
    "Play — mini-jeu type balle et raquette d'arcade : le patient déplace une raquette pour renvoyer une "
    "balle "
    "rebondissante. Dix niveaux de difficulté progressive (vitesse, imprévisibilité des rebonds, raquette "
    "obstacle "
    "centrale) ; le niveau régresse d'un cran si la balle est ratée.\n\n"
    "Train — mode passif, sans raquette : la balle rebondit seule sur les 4 bords, le patient la suit "
    "simplement "
    "des yeux pendant que la vergence travaille en fond. Progression de niveaux également active.";

// build::release_line follows "Version "; about_box centres the result and logs it.
std::string version_line() {
  return std::string("Version ") + build::release_line;
}

// A label wrapped at `column_width`, the block centred in the column.
void wrapped_label(const char* text, float column_width) {
  // The block is as wide as its widest wrapped line, capped at the column: a short text gives a
  // narrower block that centre_next puts in the middle, a long one fills the column.
  const float width = std::min(ImGui::CalcTextSize(text, nullptr, false, column_width).x, column_width);
  centre_next(width, column_width);
  // A hair wider than the laid-out block, so that the lines break exactly where they were measured.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + std::min(width + 1.0f, column_width));
  ImGui::TextUnformatted(text);
  ImGui::PopTextWrapPos();
}

void about_title(const char* text, bool bold, float column_width) {
  // Takes the section-title style but forces the about page's title size, then centres it and
  // draws a rule across the whole column.
  StyledText title = section_title(text, bold);
  title.size = ABOUT_TITLE_SIZE;
  centre_next(styled_text_size(title).x, column_width);
  styled_label(title);
  separator_line(column_width);
}

// A cell's text, centred vertically in a row of `row_height`.
void grid_cell(const char* text, float row_height, bool wrap) {
  const float column = ImGui::GetContentRegionAvail().x;
  // Measured at the cell's width when wrapping, unwrapped (-1) otherwise; the cursor then drops by
  // half the spare height, so a 40-pixel row and 16-pixel text give a 12-pixel shift.
  const float height = ImGui::CalcTextSize(text, nullptr, false, wrap ? column : -1.0f).y;
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + (row_height - height) * 0.5f);
  // A wrap position of 0 wraps at the cell's right edge.
  if (wrap) ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(text);
  if (wrap) ImGui::PopTextWrapPos();
}

void controls_help_rows() {
  for (const ControlHelp& row : CONTROLS_HELP) {
    // The description decides the row's height; both cells are centred in it.
    ImGui::TableNextRow(ImGuiTableRowFlags_None, ImGui::GetFrameHeight());
    // Column 1 is filled first because its wrapped height sets the row; the key in column 0 is
    // then centred against that same height.
    ImGui::TableSetColumnIndex(1);
    const float wrap = ImGui::GetContentRegionAvail().x;
    // At least one frame height, so a one-line row keeps the minimum height given to TableNextRow.
    const float height =
        std::max(ImGui::GetFrameHeight(), ImGui::CalcTextSize(row.description, nullptr, false, wrap).y);
    grid_cell(row.description, height, true);
    ImGui::TableSetColumnIndex(0);
    grid_cell(row.key, height, false);
  }
}

// Two columns: the keys as narrow as the widest key (but not narrower than a small widget), the
// descriptions up to the column limit, wrapping inside it.
void controls_grid(float column_width) {
  // Both widths start at kInteractionWidth, grow to the widest unwrapped key and description, then
  // are capped at CONTROLS_GRID_MAX_COLUMN_WIDTH, so a longer description wraps inside that cap.
  float key_width = kInteractionWidth;
  float description_width = kInteractionWidth;
  for (const ControlHelp& row : CONTROLS_HELP) {
    key_width = std::max(key_width, ImGui::CalcTextSize(row.key).x);
    description_width = std::max(description_width, ImGui::CalcTextSize(row.description).x);
  }
  key_width = std::min(key_width, CONTROLS_GRID_MAX_COLUMN_WIDTH);
  description_width = std::min(description_width, CONTROLS_GRID_MAX_COLUMN_WIDTH);
  // The table is both columns plus one gap: a 150-pixel key column and a 420-pixel description
  // column give 150 + 20 + 420 = 590.
  const float total = key_width + CONTROLS_GRID_SPACING.x + description_width;

  centre_next(total, column_width);
  // Half the gaps on each side of every cell make the gaps between columns and rows.
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding,
                      ImVec2(CONTROLS_GRID_SPACING.x * 0.5f, CONTROLS_GRID_SPACING.y * 0.5f));
  // Fixed-fit sizing keeps the widths set up below, and NoPadOuterX drops the outer padding so the
  // table's edges match the centred total.
  if (ImGui::BeginTable("about_controls_grid", 2,
                        ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_NoPadOuterX, ImVec2(total, 0.0f))) {
    ImGui::TableSetupColumn("key", ImGuiTableColumnFlags_WidthFixed, key_width);
    ImGui::TableSetupColumn("description", ImGuiTableColumnFlags_WidthFixed, description_width);
    controls_help_rows();
    ImGui::EndTable();
  }
  // Popped outside the if, since it was pushed whether or not BeginTable draws the table.
  ImGui::PopStyleVar();
  log_last_item("about_controls_grid");
}

// The donation button's caption: "☕ " and the service's name.
const char* donation_label() {
  // Built on the first call and kept static, so the returned pointer stays valid for the rest of
  // the program and every frame reuses the same string.
  static const std::string label = std::string("☕ ") + build::donation_service_name;
  return label.c_str();
}

void about_content(bool& usage_stats_consent, const bool& bold_titles, platform::Context& ctx) {
  const float width = ABOUT_COLUMN_WIDTH;

  about_title("Soutenir le projet", bold_titles, width);
  wrapped_label(kSupportText, width);
  const char* donate = donation_label();
  centre_next(button_width(donate), width);
  // The button is drawn and takes clicks either way; only a URL that is_web_url accepts is sent,
  // so with any other value a click does nothing.
  if (filled_button(donate, DONATE_FILL, kBlack) && platform::is_web_url(build::donation_url)) {
    ctx.send(platform::OpenUrl{build::donation_url});
  }

  add_space(15.0f);
  about_title("Objectif", bold_titles, width);
  wrapped_label(kGoalText, width);

  add_space(15.0f);
  about_title("Modes de jeu", bold_titles, width);
  wrapped_label(kModesText, width);

  add_space(15.0f);
  about_title("Commandes", bold_titles, width);
  controls_grid(width);

  add_space(15.0f);
  about_title("RGPD", bold_titles, width);
  // Centred by the checkbox's full width, box and label; ticking it writes through the reference
  // into the caller's consent flag.
  centre_next(checkbox_width("Statistiques d'usage"), width);
  logged_checkbox("Statistiques d'usage", usage_stats_consent);
}

void about_box(engine::Screen& screen, bool& usage_stats_consent, const bool& bold_titles,
               platform::Context& ctx) {
  add_space(20.0f);
  const StyledText heading = heading_text("Quorvane");
  centre_next(styled_text_size(heading).x);
  styled_label(heading);
  const std::string version = version_line();
  centre_next(label_width(version.c_str()));
  ImGui::TextUnformatted(version.c_str());
  log_last_item(version);
  add_space(20.0f);

  // The group is centred as one block of ABOUT_COLUMN_WIDTH, and every item inside centres itself
  // again within that width.
  centre_next(ABOUT_COLUMN_WIDTH);
  ImGui::BeginGroup();
  about_content(usage_stats_consent, bold_titles, ctx);
  ImGui::EndGroup();

  add_space(25.0f);
  centre_next(BACK_BUTTON_SIZE.x);
  // The click is kept in a local so the button is logged before the screen changes.
  const bool back = ImGui::Button("Retour", BACK_BUTTON_SIZE);
  log_last_item("Retour");
  if (back) screen = engine::Screen::Menu;
  add_space(20.0f);
}

void about_column(engine::Screen& screen, bool& usage_stats_consent, const bool& bold_titles,
                  platform::Context& ctx) {
  about_box(screen, usage_stats_consent, bold_titles, ctx);
}

}  // namespace

void about_screen(engine::Screen& screen, bool& usage_stats_consent, const bool& bold_titles,
                  platform::Context& ctx) {
  // A zero size makes the child take all the space left in the panel, so the page scrolls inside
  // it.
  ImGui::BeginChild("##about_scroll", ImVec2(0.0f, 0.0f), false);
  about_column(screen, usage_stats_consent, bold_titles, ctx);
  // Vertical scrolling only. A window narrower than the column would otherwise let the wheel,
  // Shift+wheel and the keyboard move the page sideways; it is cut off at the right instead.
  remove_scroll_range(ScrollAxis::Horizontal);
  ImGui::EndChild();
}

void about_panel(engine::Screen& screen, bool& usage_stats_consent, const bool& bold_titles,
                 platform::Context& ctx) {
  // The panel covers the context's content rectangle; the ImGui::End below closes it after the
  // page.
  begin_full_window_panel("##about", ctx.input.content_rect);
  about_screen(screen, usage_stats_consent, bold_titles, ctx);
  ImGui::End();
}

}  // namespace quorvane::screens
