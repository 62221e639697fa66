// The anonymous usage record posted once per run with the user's consent.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "build_settings.hpp"
#include "online/web_endpoint.hpp"

namespace quorvane::online {

inline constexpr std::string_view kUsagePath = "/logiciels/usages.php";
inline constexpr std::string_view USAGE_APP_NAME = "Quorvane_App";
// Where Linux keeps the machine's stable identity, standing in for the Windows machine GUID.
inline constexpr std::string_view kMachineIdFile = "/etc/machine-id";

struct UsageReport {
  std::string app;
  std::string id;
  std::string version;
};

// The registry's machine GUID through "reg"; elsewhere than on Windows, when that gives
// nothing, the content of machine_id_file without its line end.
std::optional<std::string> read_machine_id(std::string_view machine_id_file = kMachineIdFile);

// COMPUTERNAME "/" USERNAME, when both are set and valid UTF-8.
std::optional<std::string> fallback_machine_id();

// 16 lowercase hex digits: the first 8 bytes of SHA-256 over the prefix and the identifier.
std::string workstation_fingerprint(std::string_view machine_id,
                                    std::string_view prefix = build::fingerprint_prefix);

UsageReport make_usage_report(std::string fingerprint);

// Compact JSON, members in byte order of their names (app, id, version).
std::string usage_report_body(const UsageReport& report);

struct UsageStatisticsSettings {
  WebEndpoint endpoint = site_endpoint(kUsagePath);
  std::string machine_id_file = std::string(kMachineIdFile);
};

// One POST of the record; a failure is one line on standard error and nothing else.
void send_usage_statistics(const UsageStatisticsSettings& settings = {});

// Body of the usage-statistics thread.
void usage_statistics_thread_entry();

}  // namespace quorvane::online
