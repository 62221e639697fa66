#include "screens/update_notice.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "online/update_check.hpp"
#include "screens/fonts.hpp"
#include "screens/section_title.hpp"
#include "screens/style.hpp"
#include "screens/widget_log.hpp"
#include "screens/widgets.hpp"

namespace quorvane::screens {

namespace {

constexpr double kNoticeSettleInterval = 1.0 / 60.0;

// Heading, text and the one button. Its click opens the download page, only when it is a web
// address, and closes the window in the same frame either way.
void update_modal_contents(const online::UpdateInfo& info, platform::Context& ctx) {
  // Exactly UPDATE_MODAL_WIDTH wide: texts wrap at it, and the content reaches it even when they
  // are shorter.
  const float left = ImGui::GetCursorPosX();
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  window->DC.CursorMaxPos.x =
      std::max(window->DC.CursorMaxPos.x, ImGui::GetCursorScreenPos().x + UPDATE_MODAL_WIDTH);
  ImGui::PushTextWrapPos(left + UPDATE_MODAL_WIDTH);

  const StyledText heading = heading_text("Mise à jour disponible");
  styled_label(heading);
  add_space(10.0f);
  const std::string text = update_notice_text(info.new_version);
  // The version comes from the network and may hold a NUL: the text ends where its size says.
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  log_last_item(text);
  add_space(15.0f);
  ImGui::PopTextWrapPos();

  if (filled_button("Télécharger et quitter", ACCENT_BLUE, kWhite)) {
    // The address comes from the network: only a web address goes on to the system.
    if (platform::is_web_url(info.download_url)) ctx.send(platform::OpenUrl{info.download_url});
    ctx.send(platform::CloseWindow{});
  }
}

}  // namespace

std::string update_notice_text(const std::string& new_version) {
  return "Quorvane " + new_version + " est disponible — vous utilisez la version " + online::CURRENT_VERSION +
         ".\n\nCette mise à jour est nécessaire pour continuer : le téléchargement ferme l'application, "
         "relancez-la "
         "une fois la nouvelle version installée.";
}

void show_update_notice(const online::UpdateInfo& info, platform::Context& ctx) {
  const bool opening = !ImGui::IsPopupOpen(kUpdateNoticeId);
  if (opening) ImGui::OpenPopup(kUpdateNoticeId);
  // Centred in this frame's content area, on every frame: left alone, the toolkit centres a modal
  // only when it first appears, and a notice opened in the frame that leaves a full-screen game
  // would stay where the full screen had its centre.
  const platform::Rect& content = ctx.input.content_rect;
  ImGui::SetNextWindowPos(
      ImVec2((content.min_x + content.max_x) * 0.5f, (content.min_y + content.max_y) * 0.5f),
      ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  // No close button, and the modal's wish to close is never honoured: only its own button ends it.
  if (ImGui::BeginPopupModal(kUpdateNoticeId, nullptr,
                             ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoTitleBar)) {
    update_modal_contents(info, ctx);
    ImGui::EndPopup();
  }
  // The modal measures itself unseen on its first frame and its backdrop fades in: ask for the
  // frames that finish it, even when no input comes.
  if (opening || ImGui::GetCurrentContext()->DimBgRatio < 1.0f) ctx.request_repaint(kNoticeSettleInterval);
}

}  // namespace quorvane::screens
