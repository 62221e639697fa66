// Where the screens' widgets landed in the last frame, by label, for whoever needs to find them
// again (the headless GUI tests click through it). Off unless a log is attached.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry.hpp"

namespace quorvane::screens {

struct LoggedWidget {
  std::string label;
  platform::Rect rect;
};

// Attaches the list that the following frames append to; nullptr turns logging off.
void set_widget_log(std::vector<LoggedWidget>* log);

// Logs the toolkit's last item under `label`.
void log_last_item(std::string_view label);
void log_widget(std::string_view label, const platform::Rect& rect);

}  // namespace quorvane::screens
