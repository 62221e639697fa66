// Environment variables as UTF-8 text.
#pragma once

#include <optional>
#include <string>

namespace quorvane::platform {

// Nothing when the variable is missing or its value is not valid Unicode.
std::optional<std::string> environment_text(const char* name);

}  // namespace quorvane::platform
