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

std::string update_notice_text(const std::string& new_version) {
  return "Quorvane " + new_version + " est disponible — vous utilisez la version " + online::CURRENT_VERSION +
         ".\n\nCette mise à jour est nécessaire pour continuer : le téléchargement ferme l'application, "
         "relancez-la "
         "une fois la nouvelle version installée.";
}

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

  if (filled_button("Télécharger et quitter", ACCENT_BLUE, WHITE)) {
    // The address comes from the network: only a web address goes on to the system.
    if (platform::is_web_url(info.download_url)) ctx.send(platform::OpenUrl{info.download_url});
    ctx.send(platform::CloseWindow{});
  }
}

}  // namespace quorvane::screens
