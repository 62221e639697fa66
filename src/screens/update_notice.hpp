// The update notice that blocks the menu once a newer version is known.
#pragma once

#include <string>

#include "online/update_channel.hpp"
#include "platform/context.hpp"

namespace quorvane::screens {

inline constexpr float UPDATE_MODAL_WIDTH = 420.0f;
inline constexpr const char* kUpdateNoticeId = "update_available_modal";

// The notice over everything drawn in the frame, centred in the content area: a modal that only
// its own button ends. Asks for the frames that finish its opening when no input comes.
void show_update_notice(const online::UpdateInfo& info, platform::Context& ctx);

std::string update_notice_text(const std::string& new_version);

}  // namespace quorvane::screens
