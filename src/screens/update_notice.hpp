// The contents of the update notice that blocks the menu once a newer version is known.
#pragma once

#include <string>

#include "online/update_channel.hpp"
#include "platform/context.hpp"

namespace quorvane::screens {

inline constexpr float UPDATE_MODAL_WIDTH = 420.0f;

std::string update_notice_text(const std::string& new_version);

// Heading, text and the one button. Its click opens the download page, only when it is a web
// address, and closes the window in the same frame either way.
void update_modal_contents(const online::UpdateInfo& info, platform::Context& ctx);

}  // namespace quorvane::screens
