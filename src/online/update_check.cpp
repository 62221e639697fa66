/*
 * Fetches a version manifest over HTTPS, reads it with the strict JSON reader, and compares the
 * product entry's version with the build's own. A newer version is printed and then sent once
 * through the update channel. check_for_update wraps the work so that no exception leaves the
 * thread and the sender is released last. The printed flag, which look_for_update sets before each
 * line it writes, keeps the catch from writing a second line.
 */
#include "online/update_check.hpp"

#include <exception>
#include <limits>
#include <nlohmann/json.hpp>

#include "online/json_reader.hpp"
#include "platform/ascii.hpp"
#include "platform/https_client.hpp"
#include "platform/log.hpp"
#include "platform/unicode_text.hpp"

namespace quorvane::online {

namespace {

// Only digits may follow the trim and an optional leading plus. The value is checked after each
// digit, so "4294967296" fails at its last digit instead of wrapping. An empty piece, such as the
// tail of "2.", fails too.
std::optional<std::uint32_t> parse_version_piece(std::string_view piece) {
  piece = platform::trim_white_space(piece);
  if (piece.starts_with('+')) piece.remove_prefix(1);
  if (piece.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : piece) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

// Gives null for a missing member and for a member of any other type, so a numeric version counts
// as absent.
const std::string* string_member(const nlohmann::json& entry, const char* name) {
  const auto member = entry.find(name);
  if (member == entry.end() || !member->is_string()) return nullptr;
  return member->get_ptr<const std::string*>();
}

// Fetches and reads the manifest, printing the line of a failure or of a newer version.
// The reply, the body text and the parsed document are all gone when this returns.
std::optional<UpdateInfo> look_for_update(const WebEndpoint& endpoint, bool& printed) {
  platform::HttpsRequest request;
  request.url = endpoint.url;
  request.timeout = endpoint.timeout;
  request.ca_file = endpoint.ca_file;
  request.body_limit = MANIFEST_BODY_LIMIT;

  // Both a failed request and a body that cannot become text arrive here as HttpsFailure.
  platform::HttpsText text = [&]() -> platform::HttpsText {
    platform::HttpsResult result = platform::https_request(request);
    if (auto* failure = std::get_if<platform::HttpsFailure>(&result)) return std::move(*failure);
    return platform::reply_text(std::move(std::get<platform::HttpsReply>(result)));
  }();
  if (const auto* failure = std::get_if<platform::HttpsFailure>(&text)) {
    printed = true;
    platform::write_error_line("vérification de mise à jour ignorée : " + failure->description);
    return std::nullopt;
  }

  ManifestVerdict verdict = read_manifest(std::get<std::string>(text));
  if (const auto* unreadable = std::get_if<ManifestUnreadable>(&verdict)) {
    printed = true;
    platform::write_error_line("manifeste de versions illisible : " + unreadable->description);
    return std::nullopt;
  }
  auto* update = std::get_if<UpdateInfo>(&verdict);
  if (!update) return std::nullopt;
  printed = true;
  platform::write_error_line("mise à jour disponible : " + update->new_version + " (" + update->download_url +
                             ")");
  return std::move(*update);
}

}  // namespace

std::optional<Version> parse_version(std::string_view text) {
  std::string_view rest = platform::trim_white_space(text);
  bool more = true;
  std::uint32_t parts[3] = {};
  for (std::uint32_t& part : parts) {
    std::string_view piece = "0";
    if (more) {
      const std::size_t point = rest.find('.');
      piece = rest.substr(0, point);
      if (point == std::string_view::npos) {
        more = false;
      } else {
        rest.remove_prefix(point + 1);
      }
    }
    const std::optional<std::uint32_t> value = parse_version_piece(piece);
    if (!value) return std::nullopt;
    part = *value;
  }
  return Version{parts[0], parts[1], parts[2]};
}

const nlohmann::json* find_manifest_entry(const nlohmann::json& manifest) {
  if (!manifest.is_object()) return nullptr;
  // The object keeps its members in byte order of their names: the first match wins, usable
  // or not.
  for (auto member = manifest.begin(); member != manifest.end(); ++member) {
    if (platform::equals_ascii_lower(member.key(), MANIFEST_PRODUCT_KEY)) return &*member;
  }
  return nullptr;
}

ManifestVerdict read_manifest(std::string_view text) {
  JsonReadResult parsed = read_json_document(text, kManifestDepthLimit);
  if (auto* fault = std::get_if<JsonFault>(&parsed)) return ManifestUnreadable{std::move(fault->description)};
  const nlohmann::json& manifest = std::get<nlohmann::json>(parsed);
  // A value that is not an object, or an empty object, is no update rather than a fault.
  if (!manifest.is_object() || manifest.empty()) return NoUpdate{};
  const nlohmann::json* entry = find_manifest_entry(manifest);
  if (!entry || !entry->is_object()) return NoUpdate{};
  const std::string* version_text = string_member(*entry, "version");
  const std::string* url_text = string_member(*entry, "url");
  if (!version_text || !url_text) return NoUpdate{};
  const std::optional<Version> offered = parse_version(*version_text);
  const std::optional<Version> current = parse_version(CURRENT_VERSION);
  // The comparison runs major, then minor, then patch, so 2.0.0 beats 1.9.9. An equal version
  // gives no update, and so does a current version that cannot be parsed.
  if (!offered || !current || *offered <= *current) return NoUpdate{};
  // The texts go on as written, not as the parsed numbers, so " 2.0" keeps its space.
  return UpdateInfo{*version_text, *url_text};
}

void check_for_update(UpdateSender sender, const WebEndpoint& endpoint) {
  bool printed = false;
  try {
    std::optional<UpdateInfo> update = look_for_update(endpoint, printed);
    // A message refused because the window is gone is simply dropped with its texts.
    if (update) sender.send(std::move(*update));
  } catch (const std::exception& fault) {
    // A fault after a printed line stays silent, so the run writes at most one line. Any
    // non-standard throw is dropped without a line.
    if (!printed)
      platform::write_error_line(std::string("vérification de mise à jour ignorée : ") + fault.what());
  } catch (...) {
  }
  // Released here, after any send, so that try_receive reports the channel closed once the queued
  // message, if any, has been taken.
  sender.release();
}

void update_check_thread_entry(UpdateSender sender) {
  // Runs with the default endpoint, manifest_endpoint.
  check_for_update(std::move(sender));
}

}  // namespace quorvane::online
