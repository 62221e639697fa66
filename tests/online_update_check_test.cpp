/*
 * Tests the update check from its pieces to the whole run: parsing version text into a three-part
 * Version, picking the manifest entry whose name matches up to ASCII case, reading manifest JSON
 * with its own depth and trailing-byte rules, and full checks against a local TLS server. The
 * UpdateCheckTest fixture serves a body and status that serve() sets under a mutex the server
 * thread also takes, and check() fetches kManifestPath trusting the test authority's CA file.
 * expect_outcome then compares the standard-error line, the single message sent and whether the
 * sending end was closed. ManifestReply drives a scripted TLS peer that sends raw reply heads and
 * then closes, stalls, drips or resets.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "online/update_check.hpp"
#include "support/online_test_env.hpp"
#include "support/scripted_tls_peer.hpp"
#include "support/tls_test_server.hpp"

namespace quorvane::online {
namespace {

using testing::CheckOutcome;
using ::testing::HasSubstr;
using testing::run_update_check;
using ::testing::StartsWith;

}  // namespace

// These PrintTo overloads sit in the types' own namespace so gtest finds them by
// argument-dependent lookup and prints readable values when an expectation fails.
void PrintTo(const ManifestUnreadable& unreadable, std::ostream* out) {
  *out << unreadable.description;
}
void PrintTo(const UpdateInfo& info, std::ostream* out) {
  *out << info.new_version << " (" << info.download_url << ")";
}

namespace {

// Pieces may be surrounded by white space and may carry a single plus sign, and missing pieces
// count as zero. Only the first three pieces are checked: "1.2.3.x" parses while "1.2." fails on
// its empty third piece. Each piece must fit below 4294967296.
TEST(ParseVersion, WorkedExamples) {
  struct Case {
    std::string text;
    std::optional<Version> expected;
  };
  const Case cases[] = {
      {"0.18.0", Version{0, 18, 0}},
      {"1", Version{1, 0, 0}},
      {"1.2", Version{1, 2, 0}},
      {" 1 . 2 . 3 ", Version{1, 2, 3}},
      {"+1.+2.3", Version{1, 2, 3}},
      {"01.002.0003", Version{1, 2, 3}},
      {"1.2.3.4", Version{1, 2, 3}},
      {"1.2.3.", Version{1, 2, 3}},
      {"1.2.3.x", Version{1, 2, 3}},
      {"4294967295.0.0", Version{4294967295u, 0, 0}},
      {"0.0.4294967295", Version{0, 0, 4294967295u}},
      {"1.2.", std::nullopt},
      {"1..3", std::nullopt},
      {"", std::nullopt},
      {".", std::nullopt},
      {"V1.2.3", std::nullopt},
      {"-1.2.3", std::nullopt},
      {"-0", std::nullopt},
      {"1.2.3-beta", std::nullopt},
      {"4294967296.0.0", std::nullopt},
      {"99999999999999999999.0.0", std::nullopt},
      // Unicode white space around the text and each piece, but not inside a piece.
      {"\u00a0\u30001.\t2\u2028.3\u205f", Version{1, 2, 3}},
      {"\u00850.19.0\u2029", Version{0, 19, 0}},
      {"1 2.0.0", std::nullopt},
      {"\u200b1.2.3", std::nullopt},  // a zero-width space is not White_Space
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"++1", std::nullopt},
      {"+-1", std::nullopt},
      {"1.+", std::nullopt},
      {"\xef\xbc\x91.0.0", std::nullopt},  // a full-width digit one is not an ASCII digit
      {"1.\xd9\xa2.0", std::nullopt},      // nor an Arabic-Indic two
  };
  for (const Case& c : cases) {
    // The input is printed as an escaped string so a failure on an invisible white-space character
    // can be identified.
    EXPECT_EQ(parse_version(c.text), c.expected) << ::testing::PrintToString(c.text);
  }
}

TEST(ParseVersion, OrderIsLexicographicAndOnlyStrictlyGreaterIsNewer) {
  // CURRENT_VERSION itself must parse, and the first expectation pins it to 0.18.0 so the cases
  // below stay meaningful.
  const Version current = *parse_version(CURRENT_VERSION);
  EXPECT_EQ(current, (Version{0, 18, 0}));
  // Pieces compare as numbers, one after another: 0.100.0 beats 0.18.0 because 100 > 18, and 1
  // becomes 1.0.0, above any 0.x.
  for (const char* newer : {"0.19.0", "0.18.1", "1", "0.100.0"})
    EXPECT_GT(*parse_version(newer), current) << newer;
  for (const char* not_newer : {"0.18", "0.18.0.9", "0.17.99", "0.9.400"}) {
    EXPECT_LE(*parse_version(not_newer), current) << not_newer;
  }
}

// Names are compared ignoring ASCII case only, so a name with a non-ASCII letter of the same byte
// length is not a match. The json object iterates names in byte order, where capitals come before
// lower case, so {"quorvane":3,"Quorvane":2} gives 2 whatever order the document used.
TEST(FindManifestEntry, FirstNameInByteOrderThatMatchesUpToAsciiCase) {
  using nlohmann::json;
  struct Case {
    json manifest;
    std::optional<int> entry;  // the value of the entry found
  };
  const Case cases[] = {
      {json{{"quorvane", 1}}, 1},
      {json{{"QUORVANE", 1}}, 1},
      {json{{"Quorvane", 1}}, 1},
      {json{{"qUoRvAnE", 1}}, 1},
      {json{{"quorvane ", 1}}, std::nullopt},
      {json{{" quorvane", 1}}, std::nullopt},
      {json{{"quorvan", 1}}, std::nullopt},
      {json{{"QUORVAN\xc3\x89", 1}}, std::nullopt},
      {json{{"quorva\xc3\xb1", 1}}, std::nullopt},  // same length in bytes, not the same letters
      {json{{"other", 1}}, std::nullopt},
      // Upper case sorts first in byte order, whatever the document's order.
      {json::parse(R"({"quorvane":3,"Quorvane":2,"QUORVANE":1})"), 1},
      {json::parse(R"({"quorvane":3,"Quorvane":2})"), 2},
      {json::parse(R"({"quorvane":3,"a":2,"zz":1})"), 3},
  };
  for (const Case& c : cases) {
    const json* found = find_manifest_entry(c.manifest);
    SCOPED_TRACE(c.manifest.dump());
    // ASSERT stops the case when presence differs, so the dereference below only runs on a found
    // entry that was expected.
    ASSERT_EQ(found != nullptr, c.entry.has_value());
    if (found) {
      EXPECT_EQ(*found, *c.entry);
    }
  }
  // Only a top-level object is searched: an array holding a matching object yields no entry.
  EXPECT_EQ(find_manifest_entry(json::array({json{{"quorvane", 1}}})), nullptr);
}

TEST(ReadManifest, FaultsOfOurOwnNameTheirLineAndColumn) {
  struct Case {
    std::string text;
    std::string description;
  };
  const Case cases[] = {
      {"{\n \"a\":\n  " + std::string(127, '[') + std::string(127, ']') + "}",
       "parse error at line 3, column 129: syntax error while parsing value - nesting 128 levels deep or "
       "more"},
      // Brackets inside strings, escaped quotes included, open no level.
      {"[\"[[[\\\"[[\"," + std::string(127, '['),
       "parse error at line 1, column " + std::to_string(11 + 127) +
           ": syntax error while parsing value - nesting 128 levels deep or more"},
      {"{}\n\n  " + std::string(1, '\0'),
       "parse error at line 3, column 3: syntax error while parsing value - unexpected NUL byte; expected "
       "end of "
       "input"},
      {"[\n1e999]", "[json.exception.out_of_range.406] number overflow parsing '1e999' at line 2, column 5"},
  };
  for (const Case& c : cases) {
    // Each case is compared with a whole ManifestVerdict holding the ManifestUnreadable, so the
    // description must match exactly.
    EXPECT_EQ(read_manifest(c.text), ManifestVerdict(ManifestUnreadable{c.description}))
        << ::testing::PrintToString(c.text);
  }
  // Objects and arrays count alike, and 127 levels of them are fine.
  std::string mixed, closing;
  // Even levels open an array and odd levels an object with member "a"; closing is built
  // front-first so it mirrors the openings in reverse.
  for (int level = 0; level < 127; ++level) {
    mixed += level % 2 ? "{\"a\":" : "[";
    closing.insert(0, level % 2 ? "}" : "]");
  }
  // 127 levels with a scalar inside read fine; the default ManifestVerdict is the success value.
  EXPECT_EQ(read_manifest(mixed + "0" + closing), ManifestVerdict());
  // The extra "[" is the 128th level, at column mixed.size() + 1, right after the 127 openings.
  EXPECT_EQ(read_manifest(mixed + "[0]" + closing),
            ManifestVerdict(
                ManifestUnreadable{"parse error at line 1, column " + std::to_string(mixed.size() + 1) +
                                   ": syntax error while parsing value - nesting 128 levels deep or more"}));
}

// What the manifest served by the test server says, and what the check then does.
struct ManifestCase {
  // Label shown by SCOPED_TRACE.
  const char* what;
  std::string body;
  // Exact text expected on standard error, empty when the check stays silent.
  std::string standard_error;
  // The one UpdateInfo expected on the channel, or none.
  std::optional<UpdateInfo> message;
};

// Both arguments are raw JSON texts, so callers supply the quotes for strings and can pass a
// number instead.
std::string entry(const std::string& version_json, const std::string& url_json = "\"https://dl.test/q\"") {
  return "{\"quorvane\":{\"version\":" + version_json + ",\"url\":" + url_json + "}}";
}

// The outer object counts as one level, so deep(126) reaches 127 levels and deep(127) reaches 128.
// The error column deep(0).size() - 1 + 127 lands on the last "[" because deep(0) ends with "}"
// right after the "z" member's colon.
std::string deep(int arrays) {
  return "{\"quorvane\":{\"version\":\"0.19.0\",\"url\":\"u\"},\"z\":" + std::string(arrays, '[') +
         std::string(arrays, ']') + "}";
}

const std::string kNewerLine = "mise à jour disponible : 0.19.0 (https://dl.test/q)\n";
const UpdateInfo kNewer{"0.19.0", "https://dl.test/q"};
// Prefix of the line printed when read_manifest refuses the body; the reader's description follows
// it.
const std::string kUnreadable = "manifeste de versions illisible : ";

class UpdateCheckTest : public testing::TlsSuite<> {
 protected:
  void SetUp() override {
    // The handler runs on the server's thread and reads body_ and status_ under mutex_, the lock
    // serve() takes, so a test can change the reply between two checks.
    server_ = std::make_unique<testing::TlsTestServer>(pki_->server, [this](httplib::SSLServer& s) {
      s.Get(std::string(kManifestPath), [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        res.status = status_;
        res.set_content(body_, "application/json");
      });
    });
  }

  // Replaces what the next request gets; the default status is 200.
  void serve(std::string body, int status = 200) {
    std::lock_guard lock(mutex_);
    body_ = std::move(body);
    status_ = status;
  }

  WebEndpoint endpoint() const {
    // Trusts only the test authority through pki_->ca_file.
    return {server_->url(std::string(kManifestPath)), pki_->ca_file, HTTP_TIMEOUT};
  }

  CheckOutcome check() { return run_update_check(endpoint()); }

  std::mutex mutex_;
  std::string body_;
  int status_ = 200;
  // Declared last so it is destroyed first, before the mutex and fields its handler reads.
  std::unique_ptr<testing::TlsTestServer> server_;
};

void expect_outcome(const CheckOutcome& got, const std::string& standard_error,
                    const std::optional<UpdateInfo>& message) {
  // Standard error is compared whole, so an unexpected extra line fails too.
  EXPECT_EQ(got.standard_error, standard_error);
  if (message) {
    // ASSERT keeps messages[0] from being read when no message came.
    ASSERT_EQ(got.messages.size(), 1u);
    EXPECT_EQ(got.messages[0], *message);
  } else {
    EXPECT_TRUE(got.messages.empty());
  }
  // closed records whether the sending end had been released by the time the check returned.
  EXPECT_TRUE(got.closed) << "the sending end outlived the check";
}

TEST_F(UpdateCheckTest, ManifestBodies) {
  const std::string bom = "\xEF\xBB\xBF";
  // Only an unreadable manifest prints; a missing, unusable or not-newer entry leaves standard
  // error empty. In "spaces kept" the version is trimmed for comparison but printed and sent as
  // written, hence the doubled spaces. In "first match unusable" the capitalised name sorts first
  // and its numeric version silences the check; the lower-case entry is not tried.
  const ManifestCase cases[] = {
      {"newer", entry("\"0.19.0\""), kNewerLine, kNewer},
      {"newer patch", entry("\"0.18.1\""), "mise à jour disponible : 0.18.1 (https://dl.test/q)\n",
       UpdateInfo{"0.18.1", "https://dl.test/q"}},
      {"newer major alone", entry("\"1\""), "mise à jour disponible : 1 (https://dl.test/q)\n",
       UpdateInfo{"1", "https://dl.test/q"}},
      {"equal", entry("\"0.18.0\""), "", std::nullopt},
      {"equal without patch", entry("\"0.18\""), "", std::nullopt},
      {"equal with a fourth piece", entry("\"0.18.0.9\""), "", std::nullopt},
      {"older", entry("\"0.17.99\""), "", std::nullopt},
      {"unreadable version", entry("\"0.19.0-beta\""), "", std::nullopt},
      {"unreadable prefix", entry("\"V0.19.0\""), "", std::nullopt},
      {"spaces kept", entry("\" 0.19.0 \""), "mise à jour disponible :  0.19.0  (https://dl.test/q)\n",
       UpdateInfo{" 0.19.0 ", "https://dl.test/q"}},
      {"escapes decoded", entry("\"0.19.0\"", "\"https://dl.test/\\u00e9t\\u00e9\""),
       "mise à jour disponible : 0.19.0 (https://dl.test/été)\n",
       UpdateInfo{"0.19.0", "https://dl.test/été"}},
      {"empty url", entry("\"0.19.0\"", "\"\""), "mise à jour disponible : 0.19.0 ()\n",
       UpdateInfo{"0.19.0", ""}},
      {"version is a number", entry("19"), "", std::nullopt},
      {"url is a number", entry("\"0.19.0\"", "7"), "", std::nullopt},
      {"url missing", R"({"quorvane":{"version":"0.19.0"}})", "", std::nullopt},
      {"member names are exact", R"({"quorvane":{"Version":"0.19.0","url":"u"}})", "", std::nullopt},
      {"other members ignored",
       R"({"quorvane":{"notes":[1,{}],"version":"0.19.0","url":"https://dl.test/q"},"x":0})", kNewerLine,
       kNewer},
      {"entry not an object", R"({"quorvane":"0.19.0"})", "", std::nullopt},
      {"entry is an array", R"({"quorvane":["0.19.0","u"]})", "", std::nullopt},
      {"key in capitals", R"({"QUORVANE":{"version":"0.19.0","url":"https://dl.test/q"}})", kNewerLine,
       kNewer},
      {"key with first capital", R"({"Quorvane":{"version":"0.19.0","url":"https://dl.test/q"}})", kNewerLine,
       kNewer},
      {"key with trailing space", R"({"quorvane ":{"version":"0.19.0","url":"https://dl.test/q"}})", "",
       std::nullopt},
      {"first match unusable", R"({"quorvane":{"version":"0.19.0","url":"u"},"Quorvane":{"version":19}})", "",
       std::nullopt},
      {"no entry", R"({"autre":{"version":"9.0.0","url":"u"}})", "", std::nullopt},
      {"empty object", "{}", "", std::nullopt},
      {"array", "[{\"quorvane\":{\"version\":\"0.19.0\",\"url\":\"u\"}}]", "", std::nullopt},
      {"string", "\"quorvane\"", "", std::nullopt},
      {"null", "null", "", std::nullopt},
      {"white space around", " \t\r\n" + entry("\"0.19.0\"") + "\n\r", kNewerLine, kNewer},
      {"depth 127", deep(126), "mise à jour disponible : 0.19.0 (u)\n", UpdateInfo{"0.19.0", "u"}},
      {"depth 128", deep(127),
       kUnreadable + "parse error at line 1, column " + std::to_string(deep(0).size() - 1 + 127) +
           ": syntax error while parsing value - nesting 128 levels deep or more\n",
       std::nullopt},
      {"byte-order mark", bom + entry("\"0.19.0\""),
       kUnreadable +
           "parse error at line 1, column 1: syntax error while parsing value - byte-order mark before the "
           "value\n",
       std::nullopt},
      {"empty body", "",
       kUnreadable +
           "[json.exception.parse_error.101] parse error at line 1, column 1: syntax error while parsing "
           "value - unexpected end of input; expected '[', '{', or a literal\n",
       std::nullopt},
      {"followed by a letter", entry("\"0.19.0\"") + "x",
       kUnreadable + "[json.exception.parse_error.101] parse error at line 1, column " +
           std::to_string(entry("\"0.19.0\"").size() + 1) +
           ": syntax error while parsing value - invalid literal; last read: '\"https://dl.test/q\"}}x'; "
           "expected end "
           "of input\n",
       std::nullopt},
      {"two values", "{}\n{}",
       kUnreadable +
           "[json.exception.parse_error.101] parse error at line 2, column 1: syntax error while parsing "
           "value - unexpected '{'; expected end of input\n",
       std::nullopt},
      {"NUL byte and more after the value", entry("\"0.19.0\"") + std::string("\0{}", 3),
       kUnreadable + "parse error at line 1, column " + std::to_string(entry("\"0.19.0\"").size() + 1) +
           ": syntax error while parsing value - unexpected NUL byte; expected end of input\n",
       std::nullopt},
      {"number out of range", "{\"quorvane\":1e400}",
       kUnreadable +
           "[json.exception.out_of_range.406] number overflow parsing '1e400' at line 1, column 17\n",
       std::nullopt},
  };
  // One server serves every case; serve() swaps the body before each check.
  for (const ManifestCase& c : cases) {
    SCOPED_TRACE(c.what);
    serve(c.body);
    expect_outcome(check(), c.standard_error, c.message);
  }
}

// JSON white space is only space, tab, carriage return and line feed, so each of these tails makes
// the body unreadable. The column named is the tail's first byte, one past the manifest's length.
TEST_F(UpdateCheckTest, OnlyJsonWhiteSpaceMayFollowTheValue) {
  for (const std::string& tail :
       {std::string("\f"), std::string("\v"), std::string(1, '\0'), std::string("\xC2\xA0"),
        std::string("\xE3\x80\x80"), std::string("//"), std::string(","), std::string("}")}) {
    SCOPED_TRACE(::testing::PrintToString(tail));
    serve(entry("\"0.19.0\"") + tail);
    const CheckOutcome got = check();
    EXPECT_THAT(got.standard_error, StartsWith(kUnreadable));
    EXPECT_THAT(got.standard_error,
                HasSubstr("line 1, column " + std::to_string(entry("\"0.19.0\"").size() + 1)));
    EXPECT_TRUE(got.messages.empty());
    EXPECT_TRUE(got.closed);
  }
}

// Both bodies contain bytes that are not valid UTF-8, and the check gives up before any JSON
// parsing, so no parse description appears.
TEST_F(UpdateCheckTest, BodiesThatAreNotTextAreRefusedBeforeParsing) {
  for (const std::string& body :
       {entry("\"0.19.0\"", "\"https://dl.test/caf\xE9\""), std::string("\xFF\xFE{\0}", 5)}) {
    serve(body);
    expect_outcome(check(),
                   "vérification de mise à jour ignorée : réponse illisible comme texte (UTF-8 invalide)\n",
                   std::nullopt);
  }
}

TEST_F(UpdateCheckTest, ErrorStatusesAreNamedInTheLine) {
  for (int status : {404, 500}) {
    // The body is a valid newer manifest, so any line other than the status one would show the
    // body being read despite the error status.
    serve(entry("\"0.19.0\""), status);
    expect_outcome(check(),
                   "vérification de mise à jour ignorée : statut HTTP " + std::to_string(status) + "\n",
                   std::nullopt);
  }
}

TEST_F(UpdateCheckTest, BodyLimitIsTenMebibytes) {
  const std::string manifest = entry("\"0.19.0\"");
  // Trailing spaces are JSON white space, so a body of exactly MANIFEST_BODY_LIMIT bytes still
  // announces 0.19.0, while one byte more is refused; the line names the limit, 10485760 bytes.
  serve(manifest + std::string(MANIFEST_BODY_LIMIT - manifest.size(), ' '));
  expect_outcome(check(), kNewerLine, kNewer);
  serve(manifest + std::string(MANIFEST_BODY_LIMIT - manifest.size() + 1, ' '));
  expect_outcome(check(),
                 "vérification de mise à jour ignorée : réponse trop longue (plus de 10485760 octets)\n",
                 std::nullopt);
}

TEST_F(UpdateCheckTest, ConnectionFailuresPrintTheFirstLine) {
  // The silent listener never answers, so only the 300 ms time-out ends that case, and its line
  // must contain testing::kTimeOut.
  testing::SilentListener silent;
  const testing::ClosedPort closed;
  const std::string prefix = "vérification de mise à jour ignorée : ";
  struct Case {
    const char* what;
    WebEndpoint endpoint;
    const char* named;
  };
  const Case cases[] = {
      {"never answers",
       {"https://127.0.0.1:" + std::to_string(silent.port()) + "/", pki_->ca_file,
        std::chrono::milliseconds(300)},
       testing::kTimeOut},
      {"refused",
       {"https://127.0.0.1:" + std::to_string(closed.port()) + "/", pki_->ca_file, HTTP_TIMEOUT},
       "127.0.0.1"},
      {"untrusted certificate", {endpoint().url, "", HTTP_TIMEOUT}, "certificate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    serve(entry("\"0.19.0\""));
    const CheckOutcome got = run_update_check(c.endpoint);
    EXPECT_THAT(got.standard_error, StartsWith(prefix));
    EXPECT_THAT(got.standard_error, ::testing::ContainsRegex(c.named));
    // The only line feed must be the final one, so the first line of a longer error message is all
    // that is printed.
    EXPECT_EQ(got.standard_error.find('\n'), got.standard_error.size() - 1) << "not one line";
    EXPECT_TRUE(got.messages.empty());
    EXPECT_TRUE(got.closed);
  }
}

TEST_F(UpdateCheckTest, PeerTextsCannotBreakTheLineOrCommandTheTerminal) {
  // Line ends and NEL are white space around a version, so this one still reads as newer.
  serve(entry(R"(" 0.19.0\r\n\u0085")", R"("https://dl.test/q\n\u001b[31mFAUX\u001b[0m\u009b2J")"));
  // The printed line replaces control and line-break characters with a backslash, u and four
  // lowercase hex digits, so the peer's CR, LF, NEL and escape bytes cannot start a new line or
  // reach the terminal as sequences.
  expect_outcome(check(),
                 "mise à jour disponible :  0.19.0\\u000d\\u000a\\u0085 "
                 "(https://dl.test/q\\u000a\\u001b[31mFAUX\\u001b[0m\\u009b2J)\n",
                 // The notice gets the texts as they came.
                 UpdateInfo{" 0.19.0\r\n\u0085", "https://dl.test/q\n\x1b[31mFAUX\x1b[0m\u009b2J"});
}

TEST_F(UpdateCheckTest, AWindowClosedBeforeTheSendStillGetsTheLine) {
  serve(entry("\"0.19.0\""));
  // The receiver is moved into a block-scoped variable and destroyed there, so the sending end has
  // no listener before the check starts.
  auto [sender, receiver] = make_update_channel();
  { UpdateReceiver gone = std::move(receiver); }
  ::testing::internal::CaptureStderr();
  check_for_update(std::move(sender), endpoint());
  // The standard-error line is still written even though no window can receive the message.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), kNewerLine);
}

// A reply whose head is not a plain 200, or that ends badly, and what the check then prints.
struct ManifestReplyCase {
  // Also the generated test name, through the lambda given to INSTANTIATE_TEST_SUITE_P.
  const char* name;
  std::string reply;  // the head and whatever body comes with it
  // What the scripted peer does once the reply is out: close, stall, drip or reset.
  testing::AfterHead after;
  ::testing::Matcher<const std::string&> standard_error;
  // Whether exactly one message reaches the channel.
  bool announced;
};

void PrintTo(const ManifestReplyCase& c, std::ostream* out) {
  *out << c.name;
}

class ManifestReply : public testing::TlsSuite<::testing::TestWithParam<ManifestReplyCase>> {};

TEST_P(ManifestReply, TheFinalHeadDecidesAndACutHeadIsAFailure) {
  const ManifestReplyCase& c = GetParam();
  testing::ScriptedTlsPeer peer(pki_->server, c.reply, c.after);
  // A dripping body never ends, so that wait may be short.
  const auto timeout = c.after == testing::AfterHead::Drip ? std::chrono::milliseconds(300) : HTTP_TIMEOUT;
  const CheckOutcome got = run_update_check({peer.url(std::string(kManifestPath)), pki_->ca_file, timeout});
  EXPECT_THAT(got.standard_error, c.standard_error);
  EXPECT_EQ(got.messages.size(), c.announced ? 1u : 0u);
  // Whatever the reply did, the sending end must be released before run_update_check returns.
  EXPECT_TRUE(got.closed);
}

// The head's first lines, then its length and the manifest announcing 0.19.0.
std::string with_manifest(const std::string& head) {
  const std::string manifest = entry("\"0.19.0\"");
  // Content-Length equals the manifest's size, so the body is complete even though the Stall case
  // never closes the connection.
  return head + "\r\nContent-Length: " + std::to_string(manifest.size()) + "\r\n\r\n" + manifest;
}

// The [^\n]* parts keep the whole match on one line ending with a single line feed.
const auto kIgnoredForTime = ::testing::MatchesRegex(
    std::string("vérification de mise à jour ignorée : [^\n]*") + testing::kTimeOut + "[^\n]*\n");
const std::string kCutHeadLine =
    std::string("vérification de mise à jour ignorée : ") + testing::kCutHead + "\n";

// A redirect curl does not follow, a 304 and a 101 are all final heads: their body, if any, is
// what gets read, so a 304's missing body reads as an empty manifest. A head cut before its empty
// line gives kCutHeadLine instead of any status.
INSTANTIATE_TEST_SUITE_P(
    Replies, ManifestReply,
    ::testing::Values(
        ManifestReplyCase{"WholeManifestThenClosed", with_manifest("HTTP/1.1 200 OK"),
                          testing::AfterHead::Close, ::testing::Eq(kNewerLine), true},
        // curl follows no redirect whose address is empty or blank: its body is the reply's.
        ManifestReplyCase{"RedirectWithAnEmptyAddressHoldingTheManifest",
                          with_manifest("HTTP/1.1 302 Found\r\nLocation:"), testing::AfterHead::Stall,
                          ::testing::Eq(kNewerLine), true},
        ManifestReplyCase{"RedirectWithAnEmptyAddressAndADrippingBody",
                          "HTTP/1.1 302 Found\r\nLocation:\r\nContent-Length: 5000\r\n\r\n",
                          testing::AfterHead::Drip, kIgnoredForTime, false},
        ManifestReplyCase{
            "RedirectWithABlankAddressThenAReset",
            "HTTP/1.1 302 Found\r\nLocation:    \r\nContent-Length: 5000\r\n\r\n", testing::AfterHead::Reset,
            ::testing::MatchesRegex("vérification de mise à jour ignorée : [^\n]*reset[^\n]*\n"), false},
        // A 304 has no body, whatever length it declares.
        ManifestReplyCase{
            "NotModifiedWithAnEmptyAddress",
            "HTTP/1.1 304 Not Modified\r\nLocation:\r\nContent-Length: 5000\r\n\r\n",
            testing::AfterHead::Drip,
            ::testing::Eq(kUnreadable + "[json.exception.parse_error.101] parse error at line 1, column 1: "
                                        "syntax error while parsing value - unexpected end of input; "
                                        "expected '[', '{', or a literal\n"),
            false},
        ManifestReplyCase{"UnsolicitedSwitchingProtocols", "HTTP/1.1 101 Switching Protocols\r\n\r\n",
                          testing::AfterHead::Drip, kIgnoredForTime, false},
        ManifestReplyCase{"OkCutMidLineThenClosed", "HTTP/1.1 200 OK\r\nContent-Ty",
                          testing::AfterHead::Close, ::testing::Eq(kCutHeadLine), false},
        ManifestReplyCase{"OkWithoutItsEmptyLineThenClosed",
                          "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n", testing::AfterHead::Close,
                          ::testing::Eq(kCutHeadLine), false}),
    [](const ::testing::TestParamInfo<ManifestReplyCase>& info) { return std::string(info.param.name); });

TEST(UpdateCheckDefaults, ManifestAddressIsOnTheBuildHost) {
  const WebEndpoint endpoint = manifest_endpoint();
  // The address is built from build::web_host and a fixed path, and the empty CA file selects no
  // test authority.
  EXPECT_EQ(endpoint.url, std::string("https://") + build::web_host + "/logiciels/versions.json");
  EXPECT_TRUE(endpoint.ca_file.empty());
  // Five seconds is the default time-out, far longer than the 300 ms used for the tests that must
  // wait.
  EXPECT_EQ(endpoint.timeout, std::chrono::seconds(5));
}

}  // namespace
}  // namespace quorvane::online
