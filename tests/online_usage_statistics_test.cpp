/*
 * Tests the anonymous usage statistics: SHA-256 digests, the workstation fingerprint taken from a
 * prefixed identifier, the compact JSON record, and how the machine identifier is found.
 * read_machine_id first runs whatever "reg" the PATH yields, set to a scratch folder holding a
 * scripted reg, and falls back to a regular file. fallback_machine_id joins COMPUTERNAME and
 * USERNAME. send_usage_statistics is then run against a local TLS server that records each POST,
 * and against a scripted peer, to fix which replies print a line.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "online/usage_statistics.hpp"
#include "platform/digest.hpp"
#include "support/online_test_env.hpp"
#include "support/scripted_tls_peer.hpp"
#include "support/tls_test_server.hpp"

namespace quorvane::online {
namespace {

using testing::ScopedEnvironment;
using testing::ScratchFolder;
using ::testing::StartsWith;

// Used as both reg output and machine-id file content, so both sources yield fingerprint
// e71cde98e8d000ec.
const std::string GUID = "8f3e6a4c-1d2b-4c5e-9f70-112233445566";

// Each byte becomes its high nibble then its low nibble in lowercase, so a byte of 15 prints as
// "0f" and every byte gives exactly two digits.
std::string hex(const platform::Sha256Digest& digest) {
  std::string out;
  for (std::uint8_t byte : digest) {
    static constexpr char kHexDigits[] = "0123456789abcdef";
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 15];
  }
  return out;
}

TEST(Digest, Sha256OfKnownTexts) {
  EXPECT_EQ(hex(platform::sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(hex(platform::sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // The std::string length constructor keeps the embedded NUL, so three bytes are hashed, not one.
  EXPECT_EQ(hex(platform::sha256(std::string("a\0b", 3))),
            "59b271ae1bbcb1d31d41929817f4b16fb439eb4f31520b5ad1d5ce98920a7138");
}

TEST(WorkstationFingerprint, FirstEightDigestBytesInLowercaseHex) {
  // The expected fingerprints below depend on this exact prefix.
  ASSERT_STREQ(build::fingerprint_prefix, "quorvane-poste-anonyme-v1:");
  struct Case {
    std::string id;
    std::string fingerprint;
  };
  // Each fingerprint is 16 hex digits, eight digest bytes, and a leading zero digit is kept.
  const Case cases[] = {
      {"PC-12/user1", "1009a044c2928e99"},
      {GUID, "e71cde98e8d000ec"},
      {"poste-20", "098416f0b3bbc863"},  // a leading zero digit
  };
  for (const Case& c : cases) EXPECT_EQ(workstation_fingerprint(c.id), c.fingerprint) << c.id;
  // The prefix takes part in the digest, with no separator before the identifier.
  EXPECT_EQ(workstation_fingerprint("/user1", "quorvane-poste-anonyme-v1:PC-12"), "1009a044c2928e99");
}

TEST(UsageReport, CompactRecordInKeyOrder) {
  // Keys come in sorted order with no spaces.
  const std::string body = usage_report_body(make_usage_report("1009a044c2928e99"));
  EXPECT_EQ(body, R"({"app":"Quorvane_App","id":"1009a044c2928e99","version":"0.18.0"})");
  // The body is 53 fixed bytes plus the application name; "Quorvane_App" has 12, hence 65.
  EXPECT_EQ(body.size(), 53 + USAGE_APP_NAME.size());
  EXPECT_EQ(body.size(), 65u);
}

// PATH holds only the scratch folder, so "reg" is whatever the test puts there.
class MachineIdTest : public ::testing::Test {
 protected:
  // folder_ is declared before path_, so it exists when path_ takes its path to set PATH.
  MachineIdTest() : path_("PATH", folder_.path().string()) {}

  // A stand-in "reg" that prints the given bytes, only when called with the four arguments.
  void fake_reg(const std::string& output, int exit_status = 0) {
    // The output goes in its own file and the script prints it with cat, so CRs and any bytes pass
    // unchanged. The script prints nothing and exits 9 unless called with exactly query, the
    // Cryptography key, /v and MachineGuid, and otherwise exits with exit_status.
    const std::string printed = folder_.write("reg-output", output);
    folder_.write(
        "reg",
        "#!/bin/sh\n"
        "[ \"$#\" = 4 ] && [ \"$1\" = query ] && [ \"$2\" = 'HKLM\\SOFTWARE\\Microsoft\\Cryptography' ] && "
        "[ \"$3\" = /v ] && [ \"$4\" = MachineGuid ] || exit 9\n"
        "/bin/cat '" +
            printed + "'\nexit " + std::to_string(exit_status) + "\n",
        true);
  }

  // A path never written, so the file fallback yields nothing and only reg's answer counts.
  std::string no_file() const { return folder_.file("no-machine-id"); }

  ScratchFolder folder_;
  ScopedEnvironment path_;
};

TEST_F(MachineIdTest, LastWordOfTheFirstMachineGuidLine) {
  struct Case {
    const char* what;
    std::string output;
    std::optional<std::string> id;
  };
  const std::string key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Cryptography";
  // The identifier is the last white-space-separated word of the first line containing
  // "MachineGuid", matched case-sensitively even inside a longer word. With nothing after the
  // type, the last word is "REG_SZ". Invalid bytes turn into U+FFFD, and Unicode white space also
  // separates words.
  const Case cases[] = {
      {"usual output, CRLF", "\r\n" + key + "\r\n    MachineGuid    REG_SZ    " + GUID + "\r\n\r\n", GUID},
      {"line feeds only", key + "\n    MachineGuid    REG_SZ    " + GUID + "\n", GUID},
      {"nothing after the type", "\r\n" + key + "\r\n    MachineGuid    REG_SZ\r\n\r\n", "REG_SZ"},
      {"another code page elsewhere",
       "\r\n" + key + " \x82\xE9\x90\r\n    MachineGuid    REG_SZ    " + GUID + "\r\n", GUID},
      {"invalid bytes in the value", "    MachineGuid    REG_SZ    ab\xE9\xFF\r\n", "ab\uFFFD\uFFFD"},
      {"first of two lines", "MachineGuid REG_SZ first\r\nMachineGuid REG_SZ second\r\n", "first"},
      {"unicode white space", "MachineGuid\u00a0REG_SZ\u3000value\u2003\r\n", "value"},
      {"substring of a word", "xMachineGuidx\r\n", "xMachineGuidx"},
      {"case matters", "    machineguid    REG_SZ    " + GUID + "\r\n", std::nullopt},
      {"no such line", "ERROR: The system was unable to find the specified registry key or value.\r\n",
       std::nullopt},
      {"nothing printed", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake_reg(c.output);
    EXPECT_EQ(read_machine_id(no_file()), c.id);
  }
}

TEST_F(MachineIdTest, ExitStatusAndStandardErrorAreIgnored) {
  // Exit status 1 does not stop the output from being read.
  fake_reg("    MachineGuid    REG_SZ    " + GUID + "\r\n", 1);
  EXPECT_EQ(read_machine_id(no_file()), GUID);
  // This script writes only to standard error, which is not read, and with no file the result is
  // none.
  folder_.write("reg", "#!/bin/sh\necho '    MachineGuid    REG_SZ    x' >&2\n", true);
  EXPECT_EQ(read_machine_id(no_file()), std::nullopt);
}

TEST_F(MachineIdTest, WithoutRegTheMachineIdFileStandsIn) {
  struct Case {
    std::string content;
    std::optional<std::string> id;
  };
  // One trailing line end, LF or CRLF, is dropped; a file that is empty or holds only a line end
  // gives none.
  const Case cases[] = {
      {"3d1219c7c4c5404aaa1f6d2a48adfda4\n", "3d1219c7c4c5404aaa1f6d2a48adfda4"},
      {"3d1219c7c4c5404aaa1f6d2a48adfda4", "3d1219c7c4c5404aaa1f6d2a48adfda4"},
      {"abc\r\n", "abc"},
      {"\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_machine_id(folder_.write("machine-id", c.content)), c.id)
        << ::testing::PrintToString(c.content);
  }
  EXPECT_EQ(read_machine_id(no_file()), std::nullopt);
  // reg, when it answers, comes first.
  fake_reg("    MachineGuid    REG_SZ    " + GUID + "\r\n");
  // reg and the file both answer here, and reg's GUID wins.
  EXPECT_EQ(read_machine_id(folder_.write("machine-id", "abc\n")), GUID);
}

TEST_F(MachineIdTest, OnlyARegularFileStandsIn) {
  // Nothing ever writes to the FIFO, so opening it to read would wait for good; /dev/zero never ends.
  const std::string fifo = folder_.file("machine-id-fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  // A FIFO, a directory and a device all give none without blocking.
  for (const std::string& path : {fifo, folder_.path().string(), std::string("/dev/zero")}) {
    EXPECT_EQ(read_machine_id(path), std::nullopt) << path;
  }
}

TEST(FallbackMachineId, ComputerNameSlashUserName) {
  struct Case {
    std::optional<std::string> computer;
    std::optional<std::string> user;
    std::optional<std::string> id;
  };
  // Both variables must be set and valid UTF-8; empty values still give "/", but bytes that are
  // not UTF-8 in either give none.
  const Case cases[] = {
      {"PC-12", "user1", "PC-12/user1"},
      {"PÔLE-ÉTÉ", "zoé", "PÔLE-ÉTÉ/zoé"},
      {"", "", "/"},
      {std::nullopt, "user1", std::nullopt},
      {"PC-12", std::nullopt, std::nullopt},
      {"PC-\xFF", "user1", std::nullopt},
      {"PC-12", "user\xE9", std::nullopt},
  };
  for (const Case& c : cases) {
    ScopedEnvironment computer("COMPUTERNAME", c.computer);
    ScopedEnvironment user("USERNAME", c.user);
    EXPECT_EQ(fallback_machine_id(), c.id)
        << c.computer.value_or("<unset>") << " " << c.user.value_or("<unset>");
  }
}

struct ReceivedPost {
  std::string method, path, content_type, body;
};

class SendUsageStatisticsTest : public testing::TlsSuite<> {
 protected:
  void SetUp() override {
    server_ = std::make_unique<testing::TlsTestServer>(pki_->server, [this](httplib::SSLServer& s) {
      s.Post(std::string(kUsagePath), [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        // Each POST is appended under mutex_, so a test can count the requests made, including any
        // retries.
        received_.push_back({req.method, req.path, req.get_header_value("Content-Type"), req.body});
        res.status = status_;
        res.set_content(reply_, "text/plain");
      });
    });
  }

  UsageStatisticsSettings settings(const std::string& machine_id_file) const {
    return {{server_->url(std::string(kUsagePath)), pki_->ca_file, HTTP_TIMEOUT}, machine_id_file};
  }

  // Captures standard error around the send so the test can assert that a line was printed or that
  // nothing was.
  std::string send(const UsageStatisticsSettings& s) {
    ::testing::internal::CaptureStderr();
    send_usage_statistics(s);
    return ::testing::internal::GetCapturedStderr();
  }

  ScratchFolder folder_;
  ScopedEnvironment path_{"PATH", folder_.path().string()};  // no "reg" here
  // With both variables unset, the fallback yields nothing unless a test sets them.
  ScopedEnvironment computer_{"COMPUTERNAME", std::nullopt};
  ScopedEnvironment user_{"USERNAME", std::nullopt};
  std::mutex mutex_;
  std::vector<ReceivedPost> received_;
  int status_ = 200;
  std::string reply_ = "merci";
  // Declared last, so it is destroyed before the mutex and vector its handler uses.
  std::unique_ptr<testing::TlsTestServer> server_;
};

TEST_F(SendUsageStatisticsTest, PostsTheRecordOnceAndSaysNothing) {
  // The file's trailing line feed is dropped, so the id is the GUID's fingerprint from the table
  // above.
  EXPECT_EQ(send(settings(folder_.write("machine-id", GUID + "\n"))), "");
  ASSERT_EQ(received_.size(), 1u);
  EXPECT_EQ(received_[0].method, "POST");
  EXPECT_EQ(received_[0].path, "/logiciels/usages.php");
  EXPECT_EQ(received_[0].content_type, "application/json");
  EXPECT_EQ(received_[0].body, R"({"app":"Quorvane_App","id":"e71cde98e8d000ec","version":"0.18.0"})");
}

TEST_F(SendUsageStatisticsTest, FallsBackToTheEnvironment) {
  // These inner scopes set the variables the fixture left unset, for this test only.
  ScopedEnvironment computer("COMPUTERNAME", "PC-12");
  ScopedEnvironment user("USERNAME", "user1");
  // No file, so the environment fallback "PC-12/user1" gives 1009a044c2928e99, the same
  // fingerprint as in the table above.
  EXPECT_EQ(send(settings(folder_.file("none"))), "");
  ASSERT_EQ(received_.size(), 1u);
  EXPECT_EQ(received_[0].body, R"({"app":"Quorvane_App","id":"1009a044c2928e99","version":"0.18.0"})");
}

TEST_F(SendUsageStatisticsTest, NoIdentityMeansNothingIsSent) {
  // Without USERNAME the fallback yields none, so no identity exists and no request is made.
  ScopedEnvironment computer("COMPUTERNAME", "PC-12");  // USERNAME stays unset
  EXPECT_EQ(send(settings(folder_.file("none"))),
            "statistique d'usage ignorée : empreinte de poste indisponible\n");
  EXPECT_TRUE(received_.empty());
}

TEST_F(SendUsageStatisticsTest, ErrorStatusGivesTheLineAndNoRetry) {
  status_ = 500;
  EXPECT_EQ(send(settings(folder_.write("machine-id", GUID))),
            "statistique d'usage ignorée : statut HTTP 500\n");
  // Exactly one request, so an error status is not retried.
  EXPECT_EQ(received_.size(), 1u);
}

TEST_F(SendUsageStatisticsTest, TheReplyBodyIsNeverLookedAt) {
  // Eleven mebibytes of invalid UTF-8, more than the manifest limit, still cause no line, as the
  // reply body is never read.
  reply_ = std::string(11 * 1024 * 1024, '\xFF');  // too long, and not text either
  EXPECT_EQ(send(settings(folder_.write("machine-id", GUID))), "");
  EXPECT_EQ(received_.size(), 1u);
}

TEST_F(SendUsageStatisticsTest, UnreachableServerGivesTheLine) {
  const testing::ClosedPort closed;
  UsageStatisticsSettings unreachable = settings(folder_.write("machine-id", GUID));
  // Same path as the real server, but on a port nothing listens on.
  unreachable.endpoint.url = "https://127.0.0.1:" + std::to_string(closed.port()) + "/logiciels/usages.php";
  const std::string line = send(unreachable);
  EXPECT_THAT(line, StartsWith("statistique d'usage ignorée : "));
  EXPECT_EQ(line.find('\n'), line.size() - 1);
  unreachable.endpoint = settings("").endpoint;
  // Without the test authority the real server's certificate fails, so neither attempt reaches the
  // handler.
  unreachable.endpoint.ca_file.clear();  // the test authority is not among the system's roots
  EXPECT_THAT(send(unreachable), StartsWith("statistique d'usage ignorée : "));
  EXPECT_TRUE(received_.empty());
}

// What the statistics server does after the record is in, and what that writes.
struct StatisticsReplyCase {
  const char* name;
  // Raw bytes the peer sends once the record is in.
  std::string head;  // empty: none ever comes
  testing::AfterHead after;
  ::testing::Matcher<const std::string&> standard_error;
};

void PrintTo(const StatisticsReplyCase& c, std::ostream* out) {
  *out << c.name;
}

class StatisticsReply : public testing::TlsSuite<::testing::TestWithParam<StatisticsReplyCase>> {
 protected:
  ScratchFolder folder_;
  ScopedEnvironment path_{"PATH", folder_.path().string()};  // no "reg" here
};

TEST_P(StatisticsReply, OnlyAnErrorStatusOrNoStatusGivesTheLine) {
  const StatisticsReplyCase& c = GetParam();
  testing::ScriptedTlsPeer peer(pki_->server, c.head, c.after);
  // Only a head that never comes waits for the time-out, so that one may be short.
  const UsageStatisticsSettings settings{{peer.url(std::string(kUsagePath)), pki_->ca_file,
                                          c.head.empty() ? std::chrono::milliseconds(300) : HTTP_TIMEOUT},
                                         folder_.write("machine-id", GUID)};
  ::testing::internal::CaptureStderr();
  send_usage_statistics(settings);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), c.standard_error);
}

using testing::kOkHead;
// Printed when the connection closes before the head's empty line.
const std::string kCutHeadLine = std::string("statistique d'usage ignorée : ") + testing::kCutHead + "\n";

// Only a 4xx or 5xx status, a time-out before any head or a cut head prints a line. Any complete
// head otherwise, 2xx, unfollowed 3xx or 101, ends the send silently, whatever its body then does,
// since the body is not read.
INSTANTIATE_TEST_SUITE_P(
    Replies, StatisticsReply,
    ::testing::Values(
        StatisticsReplyCase{"OkWithADrippingBody", kOkHead, testing::AfterHead::Drip, ::testing::IsEmpty()},
        StatisticsReplyCase{"OkThenAReset", kOkHead, testing::AfterHead::Reset, ::testing::IsEmpty()},
        StatisticsReplyCase{"ServerErrorWithADrippingBody",
                            "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 100000\r\n\r\nerreu",
                            testing::AfterHead::Drip,
                            ::testing::Eq("statistique d'usage ignorée : statut HTTP 500\n")},
        StatisticsReplyCase{"HeadNeverComes", "", testing::AfterHead::Stall,
                            ::testing::MatchesRegex(std::string("statistique d'usage ignorée : [^\n]*") +
                                                    testing::kTimeOut + "[^\n]*\n")},
        // Redirects that curl does not follow: their head is the final one.
        StatisticsReplyCase{"RedirectWithAnEmptyAddress",
                            "HTTP/1.1 302 Found\r\nLocation:\r\nContent-Length: 5000\r\n\r\n",
                            testing::AfterHead::Drip, ::testing::IsEmpty()},
        StatisticsReplyCase{"RedirectWithABlankAddressThenAReset",
                            "HTTP/1.1 302 Found\r\nLocation:    \r\nContent-Length: 5000\r\n\r\n",
                            testing::AfterHead::Reset, ::testing::IsEmpty()},
        StatisticsReplyCase{"NotModifiedWithAnEmptyAddress",
                            "HTTP/1.1 304 Not Modified\r\nLocation:\r\nContent-Length: 5000\r\n\r\n",
                            testing::AfterHead::Drip, ::testing::IsEmpty()},
        StatisticsReplyCase{"UnsolicitedSwitchingProtocols", "HTTP/1.1 101 Switching Protocols\r\n\r\n",
                            testing::AfterHead::Drip, ::testing::IsEmpty()},
        // A head that never reached its empty line is no reply.
        StatisticsReplyCase{"OkCutMidLineThenClosed", "HTTP/1.1 200 OK\r\nContent-Ty",
                            testing::AfterHead::Close, ::testing::Eq(kCutHeadLine)},
        StatisticsReplyCase{"OkWithoutItsEmptyLineThenClosed",
                            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n", testing::AfterHead::Close,
                            ::testing::Eq(kCutHeadLine)}),
    [](const ::testing::TestParamInfo<StatisticsReplyCase>& info) { return std::string(info.param.name); });

TEST(UsageStatisticsDefaults, RecordGoesToTheBuildHost) {
  const UsageStatisticsSettings defaults;
  // Built from build::web_host, with the same path the local server answers on.
  EXPECT_EQ(defaults.endpoint.url, std::string("https://") + build::web_host + "/logiciels/usages.php");
  EXPECT_TRUE(defaults.endpoint.ca_file.empty());
  EXPECT_EQ(defaults.endpoint.timeout, std::chrono::seconds(5));
  // The file read when reg gives no identifier.
  EXPECT_EQ(defaults.machine_id_file, "/etc/machine-id");
}

}  // namespace
}  // namespace quorvane::online
