// Where the two online services send their one request, and the settings tests may change.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "build_settings.hpp"

namespace quorvane::online {

inline constexpr std::chrono::milliseconds HTTP_TIMEOUT{5000};

struct WebEndpoint {
  std::string url;
  std::string ca_file;  // empty: the system's roots; tests point it at their own authority
  std::chrono::milliseconds timeout = HTTP_TIMEOUT;
};

// An address on the program's web site, whose host is a build setting.
inline WebEndpoint site_endpoint(std::string_view path) {
  return {std::string("https://") + build::web_host + std::string(path), {}, HTTP_TIMEOUT};
}

}  // namespace quorvane::online
