#include "online/usage_statistics.hpp"

#include <exception>
#include <nlohmann/json.hpp>
#include <vector>

#include "online/update_check.hpp"
#include "platform/ascii.hpp"
#include "platform/digest.hpp"
#include "platform/environment.hpp"
#include "platform/https_client.hpp"
#include "platform/log.hpp"
#include "platform/process_runner.hpp"
#include "platform/regular_file.hpp"
#include "platform/unicode_text.hpp"

namespace quorvane::online {

namespace {

std::optional<std::string> machine_guid_from_registry() {
  const std::optional<platform::ProcessOutput> run =
      platform::run_process(platform::system_program("reg"),
                            {"query", "HKLM\\SOFTWARE\\Microsoft\\Cryptography", "/v", "MachineGuid"});
  if (!run) return std::nullopt;
  // Whatever its exit status, only what it printed matters; a console code page other than
  // UTF-8 only costs the bytes that are not UTF-8.
  const std::string text = platform::decode_utf8_lenient(run->standard_output);
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.find("MachineGuid") == std::string_view::npos) continue;
    const std::vector<std::string_view> words = platform::split_at_white_space(line);
    return std::string(words.back());
  }
  return std::nullopt;
}

#ifndef _WIN32
// A machine identifier is a few dozen bytes; anything this long is not one.
constexpr std::size_t kMaxMachineIdBytes = 64 * 1024;

std::optional<std::string> machine_id_from_file(std::string_view path) {
  // Whatever stands at the path, a FIFO or a device included, the thread must not hang on it.
  const platform::FileRead read = platform::read_regular_file(std::string(path), kMaxMachineIdBytes);
  if (!read.error.empty()) return std::nullopt;
  std::string content(read.bytes.begin(), read.bytes.end());
  if (content.ends_with('\n')) {
    content.pop_back();
    if (content.ends_with('\r')) content.pop_back();
  }
  if (content.empty()) return std::nullopt;
  return platform::decode_utf8_lenient(content);
}
#endif

}  // namespace

std::optional<std::string> read_machine_id(std::string_view machine_id_file) {
  std::optional<std::string> id = machine_guid_from_registry();
#ifndef _WIN32
  if (!id) id = machine_id_from_file(machine_id_file);
#else
  (void)machine_id_file;
#endif
  return id;
}

std::optional<std::string> fallback_machine_id() {
  const std::optional<std::string> computer = platform::environment_text("COMPUTERNAME");
  if (!computer) return std::nullopt;
  const std::optional<std::string> user = platform::environment_text("USERNAME");
  if (!user) return std::nullopt;
  return *computer + "/" + *user;
}

std::string workstation_fingerprint(std::string_view machine_id, std::string_view prefix) {
  std::string hashed(prefix);
  hashed += machine_id;
  const platform::Sha256Digest digest = platform::sha256(hashed);
  std::string fingerprint;
  for (std::size_t i = 0; i < 8; ++i) platform::append_hex_byte(fingerprint, digest[i]);
  return fingerprint;
}

UsageReport make_usage_report(std::string fingerprint) {
  return {std::string(USAGE_APP_NAME), std::move(fingerprint), CURRENT_VERSION};
}

std::string usage_report_body(const UsageReport& report) {
  const nlohmann::json record = {{"app", report.app}, {"id", report.id}, {"version", report.version}};
  return record.dump();
}

void send_usage_statistics(const UsageStatisticsSettings& settings) {
  std::optional<std::string> id = read_machine_id(settings.machine_id_file);
  if (!id) id = fallback_machine_id();
  if (!id) {
    platform::write_error_line("statistique d'usage ignorée : empreinte de poste indisponible");
    return;
  }
  platform::HttpsRequest request;
  request.method = platform::HttpMethod::Post;
  request.url = settings.endpoint.url;
  request.timeout = settings.endpoint.timeout;
  request.ca_file = settings.endpoint.ca_file;
  request.headers = {"Content-Type: application/json"};
  // A status below 400 is the whole answer: what the body then does is no failure of ours.
  request.status_only = true;
  request.body = usage_report_body(make_usage_report(workstation_fingerprint(*id)));
  const platform::HttpsResult result = platform::https_request(request);
  if (const auto* failure = std::get_if<platform::HttpsFailure>(&result)) {
    platform::write_error_line("statistique d'usage ignorée : " + failure->description);
  }
}

void usage_statistics_thread_entry() {
  // Nothing may escape a detached thread: it would end the whole program.
  try {
    send_usage_statistics();
  } catch (const std::exception& fault) {
    platform::write_error_line(std::string("statistique d'usage ignorée : ") + fault.what());
  } catch (...) {
  }
}

}  // namespace quorvane::online
