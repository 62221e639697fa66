// The once-per-run check for a newer version, run on a background thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "build_settings.hpp"
#include "online/update_channel.hpp"
#include "online/web_endpoint.hpp"
#include "platform/https_client.hpp"

namespace quorvane::online {

inline constexpr const char* CURRENT_VERSION = build::version;
inline constexpr std::string_view kManifestPath = "/logiciels/versions.json";
inline constexpr std::string_view MANIFEST_PRODUCT_KEY = "quorvane";
// The manifest may be as long as any reply the client reads.
inline constexpr std::size_t MANIFEST_BODY_LIMIT = platform::kHttpsBodyLimit;
inline constexpr int kManifestDepthLimit = 128;  // nesting this deep is refused

struct Version {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t patch = 0;
  friend auto operator<=>(const Version&, const Version&) = default;
};

// "major.minor.patch", a missing minor or patch read as 0; nothing when a piece is unreadable.
std::optional<Version> parse_version(std::string_view text);

// The first member, in byte order of the names, whose name is the product key up to ASCII case.
const nlohmann::json* find_manifest_entry(const nlohmann::json& manifest);

// What a manifest body says.
struct NoUpdate {
  friend bool operator==(const NoUpdate&, const NoUpdate&) = default;
};
struct ManifestUnreadable {
  std::string description;  // the JSON reader's, naming the line and column
  friend bool operator==(const ManifestUnreadable&, const ManifestUnreadable&) = default;
};
using ManifestVerdict = std::variant<NoUpdate, UpdateInfo, ManifestUnreadable>;

ManifestVerdict read_manifest(std::string_view text);

inline WebEndpoint manifest_endpoint() {
  return site_endpoint(kManifestPath);
}

// At most one line on standard error, at most one message, and always last the release of the
// sending end, also when the work is cut short.
void check_for_update(UpdateSender sender, const WebEndpoint& endpoint = manifest_endpoint());

// Body of the update-check thread.
void update_check_thread_entry(UpdateSender sender);

}  // namespace quorvane::online
