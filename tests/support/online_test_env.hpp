// Helpers of the online tests: a scratch folder, environment changes undone at scope end,
// the test PKI with its CA file, and the outcome of one update check.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "online/update_channel.hpp"
#include "online/web_endpoint.hpp"
#include "support/tls_test_pki.hpp"

namespace quorvane::testing {

class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  // Writes the bytes, optionally as an executable.
  std::string write(const std::string& name, const std::string& bytes, bool executable = false) const;

 private:
  std::filesystem::path path_;
};

// Sets (or, given nothing, removes) an environment variable and puts it back afterwards.
class ScopedEnvironment {
 public:
  ScopedEnvironment(std::string name, const std::optional<std::string>& value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

// Proxy variables of the machine would send loopback requests elsewhere; tests clear them.
class NoProxyEnvironment {
 public:
  NoProxyEnvironment();

 private:
  std::vector<std::unique_ptr<ScopedEnvironment>> cleared_;
};

// One authority, the server certificate it issued for 127.0.0.1, and its CA file.
struct TestPki {
  TestPki();
  ScratchFolder folder;
  TestCertificate authority;
  TestCertificate server;
  std::string ca_file;
};

// What curl's descriptions of a time-out hold, as a regular expression: "Operation timed out
// after …", or "SSL connection timeout" when the time runs out in the TLS handshake.
inline constexpr const char* kTimeOut = "(timed out|timeout)";

// A whole head that promises more body than it sends, and the failure of a reply whose head
// never ended.
inline const std::string kOkHead = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\nmerci";
inline constexpr const char* kCutHead = "réponse interrompue avant la fin de son en-tête";

// The base of a suite of network tests: one test PKI for the whole suite, as making certificates
// takes a while, and no proxy of the machine in the way of each test.
template <typename Base = ::testing::Test>
class TlsSuite : public Base {
 protected:
  static void SetUpTestSuite() { pki_.emplace(); }
  static void TearDownTestSuite() { pki_.reset(); }

  static inline std::optional<TestPki> pki_;
  NoProxyEnvironment no_proxy_;
};

struct CheckOutcome {
  std::string standard_error;
  std::vector<online::UpdateInfo> messages;  // received before the channel closed
  bool closed = false;                       // false: the sender was still held after the check
};

// Runs check_for_update on this thread with a fresh channel and collects what came out.
CheckOutcome run_update_check(const online::WebEndpoint& endpoint);

}  // namespace quorvane::testing
