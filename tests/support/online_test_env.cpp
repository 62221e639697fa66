/*
 * Test fixtures for the online suites. They provide a temporary folder that is removed with its
 * contents at destruction, and environment variables that are set for a scope and then restored.
 * They also provide a certificate authority with its PEM file, and a synchronous run of the update
 * check whose results are drained from its channel.
 */
#include "support/online_test_env.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <variant>

#include "online/update_check.hpp"
#include "platform/https_client.hpp"

namespace quorvane::testing {

ScratchFolder::ScratchFolder() {
  // The process id plus a per-process counter keeps folders apart, both across parallel test
  // processes and within one process: the counter gives suffixes -0, -1 and so on.
  static std::atomic<int> counter{0};
  path_ = std::filesystem::temp_directory_path() /
          ("quorvane-online-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchFolder::write(const std::string& name, const std::string& bytes, bool executable) const {
  const std::string where = file(name);
  {
    // The stream is checked after the write and closed at the end of this block, before the
    // permissions change.
    std::ofstream out(where, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + where);
  }
  if (executable) {
    // With replace, the owner gets exactly read, write and execute, and every other permission bit
    // is dropped.
    std::filesystem::permissions(where, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
  }
  return where;
}

ScopedEnvironment::ScopedEnvironment(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
  // A variable that was unset before is restored as unset, not as an empty value.
  if (const char* old = std::getenv(name_.c_str())) saved_ = old;
  if (value) {
    ::setenv(name_.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

ScopedEnvironment::~ScopedEnvironment() {
  if (saved_) {
    ::setenv(name_.c_str(), saved_->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

NoProxyEnvironment::NoProxyEnvironment() {
  for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    // Each entry puts its variable back when this object, and with it the vector, is destroyed.
    cleared_.push_back(std::make_unique<ScopedEnvironment>(name, std::nullopt));
  }
}

// Members start in declaration order, so folder exists before ca_file names a file inside it.
TestPki::TestPki()
    : authority(make_test_authority("quorvane test authority")),
      server(issue_server_certificate(authority)),
      ca_file(folder.file("authority.pem")) {
  write_certificate_pem(authority, ca_file);
  platform::https_global_init();
}

CheckOutcome run_update_check(const online::WebEndpoint& endpoint) {
  auto [sender, receiver] = online::make_update_channel();
  CheckOutcome outcome;
  ::testing::internal::CaptureStderr();
  online::check_for_update(std::move(sender), endpoint);
  outcome.standard_error = ::testing::internal::GetCapturedStderr();
  // Every queued UpdateInfo is drained. The first result of any other kind ends the loop, and
  // closed is true only when that result is ChannelClosed.
  for (;;) {
    online::ReceiveResult next = receiver.try_receive();
    if (auto* message = std::get_if<online::UpdateInfo>(&next)) {
      outcome.messages.push_back(std::move(*message));
      continue;
    }
    outcome.closed = std::holds_alternative<online::ChannelClosed>(next);
    break;
  }
  return outcome;
}

}  // namespace quorvane::testing
