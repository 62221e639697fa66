/*
 * Tests the HTTPS request function against local TLS servers, scripted peers and proxies:
 * statuses, body limits, certificate checks, time-outs, redirects, proxies taken from the
 * environment, and reading a reply's body as UTF-8 text. Each test builds a request with
 * request_to, which ties trust to the suite's test authority. It runs https_request and checks
 * either the HttpsReply's status and body, or the HttpsFailure's description through failure_of.
 * The misbehaving-peer suite runs each scripted case twice, with and without status_only, and
 * compares the result with the outcome listed for that mode.
 */
#include "platform/https_client.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/log.hpp"
#include "support/online_test_env.hpp"
#include "support/scripted_tls_peer.hpp"
#include "support/tls_test_server.hpp"

namespace quorvane::platform {
namespace {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::TestPki;
using testing::TlsTestServer;

// pki_, used throughout for its server certificate, its authority and its CA file, comes from the
// TlsSuite base, so every test here shares one test authority.
class HttpsClientTest : public testing::TlsSuite<> {
 protected:
  // Sets only the address and the CA file, so the client trusts the test authority. Every other
  // field keeps its default; tests change the method, body, limit or time-out on the copy they get
  // back.
  HttpsRequest request_to(const std::string& url) const {
    HttpsRequest request;
    request.url = url;
    request.ca_file = pki_->ca_file;
    return request;
  }
};

// Gives a marker text instead of throwing when the result is a reply, so EXPECT_EQ on a failure's
// message fails with readable output.
std::string failure_of(const HttpsResult& result) {
  const auto* failure = std::get_if<HttpsFailure>(&result);
  return failure ? failure->description : "<no failure>";
}

TEST_F(HttpsClientTest, GetReturnsStatusAndBodyAndPostSendsBodyAndHeaders) {
  std::string seen_method, seen_type, seen_body;
  TlsTestServer server(pki_->server, [&](httplib::SSLServer& s) {
    s.Get("/page",
          [](const httplib::Request&, httplib::Response& res) { res.set_content("bonjour", "text/plain"); });
    s.Post("/form", [&](const httplib::Request& req, httplib::Response& res) {
      seen_method = req.method;
      seen_type = req.get_header_value("Content-Type");
      seen_body = req.body;
      res.status = 201;
    });
  });

  // The GET handler sets no status, so httplib's default 200 is what the client must report.
  const HttpsResult got = https_request(request_to(server.url("/page")));
  ASSERT_TRUE(std::holds_alternative<HttpsReply>(got)) << failure_of(got);
  EXPECT_EQ(std::get<HttpsReply>(got).status, 200);
  EXPECT_EQ(std::get<HttpsReply>(got).body, "bonjour");

  HttpsRequest post = request_to(server.url("/form"));
  post.method = HttpMethod::Post;
  post.headers = {"Content-Type: application/json"};
  post.body = std::string("{\"a\":1}\0z", 9);  // the body goes by its size, not to the first NUL
  const HttpsResult posted = https_request(post);
  ASSERT_TRUE(std::holds_alternative<HttpsReply>(posted)) << failure_of(posted);
  EXPECT_EQ(std::get<HttpsReply>(posted).status, 201);
  EXPECT_EQ(seen_method, "POST");
  EXPECT_EQ(seen_type, "application/json");
  EXPECT_EQ(seen_body, post.body);
}

// The boundary sits between 399 and 400. Each of 400, 404, 500, 503 and 599 must give exactly
// "statut HTTP <n>" and no reply. 200, 204, 299 and 399 come back as replies with their own
// status.
TEST_F(HttpsClientTest, StatusesFrom400To599AreFailuresNamingTheStatus) {
  struct Case {
    int status;
    bool fails;
  };
  const Case cases[] = {{200, false}, {204, false}, {299, false}, {399, false}, {400, true},
                        {404, true},  {500, true},  {503, true},  {599, true}};
  for (const Case& c : cases) {
    // A new server is made and torn down on each pass, and its handler reads the current case
    // through the captured reference.
    TlsTestServer server(pki_->server, [&](httplib::SSLServer& s) {
      s.Get("/", [&](const httplib::Request&, httplib::Response& res) {
        res.status = c.status;
        res.set_content("corps", "text/plain");
      });
    });
    const HttpsResult got = https_request(request_to(server.url("/")));
    SCOPED_TRACE(c.status);
    if (c.fails) {
      EXPECT_EQ(failure_of(got), "statut HTTP " + std::to_string(c.status));
    } else {
      ASSERT_TRUE(std::holds_alternative<HttpsReply>(got)) << failure_of(got);
      EXPECT_EQ(std::get<HttpsReply>(got).status, c.status);
    }
  }
}

TEST_F(HttpsClientTest, BodyLimitHoldsForDeclaredAndChunkedLengths) {
  TlsTestServer server(pki_->server, [](httplib::SSLServer& s) {
    // The body size is read from the path, so one server serves every size the loop asks for.
    s.Get("/sized/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::string(std::stoul(req.matches[1]), 'x'), "text/plain");
    });
    s.Get("/chunked/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
      const std::size_t size = std::stoul(req.matches[1]);
      res.set_chunked_content_provider("text/plain", [size](std::size_t, httplib::DataSink& sink) {
        // Several chunks, so the limit is crossed in the middle of one.
        const std::string piece(size / 3 + 1, 'x');
        // Worked example: for size 5000 each piece is 1667 bytes, written as 1667, 1667 and 1666,
        // so the 1000-byte limit falls inside the first chunk. For 1001, pieces of 334 reach 1001
        // only in the third write.
        std::size_t left = size;
        while (left > 0) {
          const std::size_t n = std::min(left, piece.size());
          if (!sink.write(piece.data(), n)) return false;
          left -= n;
        }
        sink.done();
        return true;
      });
    });
  });
  for (const char* kind : {"sized", "chunked"}) {
    // The sizes bracket the limit of 1000. 0 checks an empty body, 999 and 1000 must arrive whole,
    // and 1001 and 5000 must fail.
    for (std::size_t size : {0u, 999u, 1000u, 1001u, 5000u}) {
      SCOPED_TRACE(std::string(kind) + " " + std::to_string(size));
      HttpsRequest request = request_to(server.url("/" + std::string(kind) + "/" + std::to_string(size)));
      request.body_limit = 1000;
      const HttpsResult got = https_request(request);
      if (size <= 1000) {
        ASSERT_TRUE(std::holds_alternative<HttpsReply>(got)) << failure_of(got);
        EXPECT_EQ(std::get<HttpsReply>(got).body.size(), size);
      } else {
        // The failure names the limit that was crossed, here the request's own 1000.
        EXPECT_EQ(failure_of(got), "réponse trop longue (plus de 1000 octets)");
      }
    }
  }
}

// body_limit is left at its default, which the expected message shows to be 10485760 bytes (10
// MiB). The server would otherwise send 4096 × 64 KiB = 256 MiB.
TEST_F(HttpsClientTest, EndlessBodyIsCutOffWhileReading) {
  std::atomic<bool> client_hung_up{false};
  TlsTestServer server(pki_->server, [&](httplib::SSLServer& s) {
    s.Get("/", [&](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/json", [&](std::size_t, httplib::DataSink& sink) {
        const std::string piece(64 * 1024, ' ');
        // Bounded at 256 MiB; a client that reads it all never hangs up.
        for (int i = 0; i < 4096; ++i) {
          if (!sink.write(piece.data(), piece.size())) {
            // Set from the server's thread and read from the test's, hence atomic.
            client_hung_up = true;
            return false;
          }
        }
        sink.done();
        return true;
      });
    });
  });
  HttpsRequest request = request_to(server.url("/"));
  // A long time-out, so the failure comes from the body limit and not from the clock.
  request.timeout = std::chrono::seconds(60);
  EXPECT_EQ(failure_of(https_request(request)), "réponse trop longue (plus de 10485760 octets)");
  // The server only learns of the hang-up at its next write, which may come after the client has
  // returned: give it a while.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!client_hung_up && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(client_hung_up);
}

// Each certificate is wrong in one way only: an unknown issuer, a name other than the one dialled,
// or a validity window wholly in the past or the future.
TEST_F(HttpsClientTest, PeersThatCannotBeTrustedAreRefused) {
  const testing::TestCertificate stranger = testing::make_test_authority("someone else");
  struct Case {
    const char* what;
    testing::TestCertificate certificate;
  };
  Case cases[] = {
      {"issued by an unknown authority", testing::issue_server_certificate(stranger)},
      {"issued for another name",
       testing::issue_server_certificate(pki_->authority, {"DNS:example.invalid"})},
      {"expired", testing::issue_server_certificate(pki_->authority, {"IP:127.0.0.1", -7200, -3600})},
      {"not valid yet", testing::issue_server_certificate(pki_->authority, {"IP:127.0.0.1", 3600, 7200})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::atomic<bool> served{false};
    TlsTestServer server(c.certificate, [&](httplib::SSLServer& s) {
      s.Get("/", [&](const httplib::Request&, httplib::Response& res) {
        served = true;
        res.set_content("{}", "application/json");
      });
    });
    const HttpsResult got = https_request(request_to(server.url("/")));
    EXPECT_TRUE(std::holds_alternative<HttpsFailure>(got));
    // The handshake must fail before any request reaches the handler, so served stays false.
    EXPECT_FALSE(served);
  }
}

TEST_F(HttpsClientTest, SystemRootsDoNotTrustTheTestAuthority) {
  TlsTestServer server(pki_->server, [](httplib::SSLServer& s) {
    s.Get("/",
          [](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "application/json"); });
  });
  HttpsRequest request = request_to(server.url("/"));
  // With no CA file the client falls back on the machine's roots, which lack the test authority.
  // The failure must then speak of the certificate.
  request.ca_file.clear();
  EXPECT_THAT(failure_of(https_request(request)), HasSubstr("certificate"));
}

TEST_F(HttpsClientTest, SilentServerEndsAtTheTimeOut) {
  testing::SilentListener silent;
  HttpsRequest request = request_to("https://127.0.0.1:" + std::to_string(silent.port()) + "/");
  request.timeout = std::chrono::milliseconds(300);
  // kTimeOut is matched as a regular expression. The 300 ms time-out keeps the wait short.
  EXPECT_THAT(failure_of(https_request(request)), ContainsRegex(testing::kTimeOut));
}

TEST_F(HttpsClientTest, RefusedConnectionIsAFailure) {
  const testing::ClosedPort closed;
  const HttpsResult got =
      https_request(request_to("https://127.0.0.1:" + std::to_string(closed.port()) + "/"));
  // The failure must name the address that refused.
  EXPECT_THAT(failure_of(got), HasSubstr("127.0.0.1"));
}

// /hop/n redirects to /hop/n-1 until 0 answers. /hop/10 takes ten redirects and succeeds, /hop/11
// needs eleven and must fail naming "redirect". /plain sends the client to an http address on the
// same host, which must be refused.
TEST_F(HttpsClientTest, RedirectsAreFollowedOverHttpsOnlyAndAtMostTen) {
  TlsTestServer server(pki_->server, [](httplib::SSLServer& s) {
    s.Get("/hop/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
      const int left = std::stoi(req.matches[1]);
      if (left == 0) {
        res.set_content("arrivé", "text/plain");
      } else {
        res.set_redirect("/hop/" + std::to_string(left - 1));
      }
    });
    s.Get("/plain", [&](const httplib::Request& req, httplib::Response& res) {
      res.set_redirect("http://" + req.get_header_value("Host") + "/hop/0");
    });
  });
  for (int hops : {1, 10}) {
    const HttpsResult got = https_request(request_to(server.url("/hop/" + std::to_string(hops))));
    ASSERT_TRUE(std::holds_alternative<HttpsReply>(got)) << hops << ": " << failure_of(got);
    EXPECT_EQ(std::get<HttpsReply>(got).body, "arrivé");
  }
  EXPECT_THAT(failure_of(https_request(request_to(server.url("/hop/11")))), HasSubstr("redirect"));
  EXPECT_THAT(failure_of(https_request(request_to(server.url("/plain")))), HasSubstr("http"));
  // Nor is a plain address taken in the first place.
  const std::string plain = "http://127.0.0.1:" + std::to_string(server.port()) + "/hop/0";
  EXPECT_TRUE(std::holds_alternative<HttpsFailure>(https_request(request_to(plain))));
}

// The proxy answers the CONNECT with 403, so the request fails. What proves the proxy was used is
// that it received a CONNECT for the target.
TEST_F(HttpsClientTest, GoesThroughTheProxyOfTheEnvironment) {
  testing::OneShotTcpServer proxy("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
  testing::ScopedEnvironment via("https_proxy", "http://127.0.0.1:" + std::to_string(proxy.port()));
  // Both spellings of the bypass list are removed, so loopback addresses are not excluded from the
  // proxy.
  testing::ScopedEnvironment bypass("no_proxy", std::nullopt);
  testing::ScopedEnvironment bypass_upper("NO_PROXY", std::nullopt);
  // Were the proxy ignored, this would go to a loopback port where nothing listens.
  const HttpsResult got = https_request(request_to("https://127.0.0.2:9/logiciels/versions.json"));
  EXPECT_TRUE(std::holds_alternative<HttpsFailure>(got));
  EXPECT_THAT(proxy.received(), HasSubstr("CONNECT 127.0.0.2:9 HTTP/1.1"));
}

// Through a tunnel the proxy's own reply to CONNECT comes first. A status-only request must report
// the server's 201, not that head, and must send the POST exactly once.
TEST_F(HttpsClientTest, StatusOnlyRequestThroughAProxyEndsAtTheReplysHeadNotTheProxys) {
  std::atomic<int> posts{0};
  TlsTestServer server(pki_->server, [&](httplib::SSLServer& s) {
    s.Post("/form", [&](const httplib::Request&, httplib::Response& res) {
      ++posts;
      res.status = 201;
    });
  });
  testing::TunnellingProxy proxy;
  testing::ScopedEnvironment via("https_proxy", "http://127.0.0.1:" + std::to_string(proxy.port()));
  testing::ScopedEnvironment bypass("no_proxy", std::nullopt);
  testing::ScopedEnvironment bypass_upper("NO_PROXY", std::nullopt);
  HttpsRequest request = request_to(server.url("/form"));
  request.method = HttpMethod::Post;
  request.body = "{}";
  request.status_only = true;
  const HttpsResult got = https_request(request);
  ASSERT_TRUE(std::holds_alternative<HttpsReply>(got)) << failure_of(got);
  EXPECT_EQ(std::get<HttpsReply>(got).status, 201);
  EXPECT_EQ(posts, 1);
  EXPECT_THAT(proxy.connect_head(), HasSubstr("CONNECT 127.0.0.1:" + std::to_string(server.port())));
}

// The common name holds a newline, terminal colour sequences and the C1 control U+009B.
TEST_F(HttpsClientTest, PeerTextInADescriptionIsWrittenVisibly) {
  // Without a subject alternative name, curl names the certificate's common name when it does
  // not match the host.
  testing::ServerCertificateOptions options;
  options.subject_alt_name.clear();
  options.common_name = "faux\n\x1b[31mFAUX\x1b[0m\u009b";
  TlsTestServer server(
      testing::issue_server_certificate(pki_->authority, options), [](httplib::SSLServer& s) {
        s.Get("/",
              [](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "text/plain"); });
      });
  const std::string description = failure_of(https_request(request_to(server.url("/"))));
  EXPECT_THAT(description, HasSubstr("faux\\u000a\\u001b[31mFAUX\\u001b[0m\\u009b"));
  EXPECT_EQ(description, visible_text(description));
}

// Each 3xx points at /here. GET is served too, because the client may turn the POST into a GET on
// 301 to 303. A status-only request gets an empty body.
TEST_F(HttpsClientTest, EveryRedirectWithAnAddressIsFollowedToTheFinalStatus) {
  // curl follows any 3xx that names a place to go, 304 and the unassigned codes included.
  TlsTestServer server(pki_->server, [](httplib::SSLServer& s) {
    s.Post("/moved/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.matches[1]);
      res.set_header("Location", "/here");
      // curl drops the body of a redirect it follows: it must not pass for the final reply's.
      res.set_content("ailleurs", "text/plain");
    });
    const auto here = [](const httplib::Request&, httplib::Response& res) {
      res.status = 201;
      res.set_content("ici", "text/plain");
    };
    s.Post("/here", here);
    s.Get("/here", here);  // 301 to 303 turn a POST into a GET
  });
  for (bool status_only : {true, false}) {
    for (int status : {300, 301, 302, 303, 304, 305, 307, 308, 399}) {
      SCOPED_TRACE(std::to_string(status) + (status_only ? " status only" : " whole body"));
      HttpsRequest request = request_to(server.url("/moved/" + std::to_string(status)));
      request.method = HttpMethod::Post;
      request.status_only = status_only;
      const HttpsResult got = https_request(request);
      ASSERT_TRUE(std::holds_alternative<HttpsReply>(got)) << failure_of(got);
      EXPECT_EQ(std::get<HttpsReply>(got).status, 201);
      EXPECT_EQ(std::get<HttpsReply>(got).body, status_only ? "" : "ici");
    }
  }
}

// What a request comes to: a reply with its status and body, or a failure.
struct PeerOutcome {
  long status;                // 0 for a failure
  std::string body;           // the reply's
  const char* failure_names;  // a regular expression found in the failure's description
};

// A reply outcome carries an empty pattern, which is never matched because the test checks status
// first.
PeerOutcome reply(long status, std::string body = "") {
  return {status, std::move(body), ""};
}
// A status of 0 marks the outcome as a failure, which the test then matches by pattern.
PeerOutcome failure(const char* names) {
  return {0, "", names};
}

// A peer that answers with a head and then misbehaves, and what each kind of request comes to.
struct MisbehavingPeerCase {
  const char* name;
  std::string head;
  // What the scripted peer does once the head is sent: drip, reset, close or stall.
  testing::AfterHead after;
  PeerOutcome status_only;
  PeerOutcome whole_body;
};

struct MisbehavingPeerParam {
  MisbehavingPeerCase peer;
  bool status_only;
};

// This text becomes the test's name at instantiation, for example StatusOnlyOkThenAReset, so case
// names must stay alphanumeric.
void PrintTo(const MisbehavingPeerParam& p, std::ostream* out) {
  *out << (p.status_only ? "StatusOnly" : "WholeBody") << p.peer.name;
}

// Every status-only case comes first, then every whole-body one. The 14 cases below make 28 tests.
std::vector<MisbehavingPeerParam> in_both_modes(const std::vector<MisbehavingPeerCase>& cases) {
  std::vector<MisbehavingPeerParam> params;
  for (bool status_only : {true, false}) {
    for (const MisbehavingPeerCase& c : cases) params.push_back({c, status_only});
  }
  return params;
}

using testing::kCutHead;
using testing::kOkHead;

class MisbehavingPeer : public testing::TlsSuite<::testing::TestWithParam<MisbehavingPeerParam>> {};

TEST_P(MisbehavingPeer, RequestEndsAsItShould) {
  const MisbehavingPeerCase& c = GetParam().peer;
  // Picks the outcome listed for the mode this instance runs in.
  const PeerOutcome& expected = GetParam().status_only ? c.status_only : c.whole_body;
  testing::ScriptedTlsPeer peer(pki_->server, c.head, c.after);
  HttpsRequest request;
  request.method = HttpMethod::Post;
  request.url = peer.url("/");
  request.body = "{}";
  request.ca_file = pki_->ca_file;
  request.status_only = GetParam().status_only;
  // Long enough that only a head that never comes, or a body that never ends, runs into it.
  const bool waits_for_ever = std::string_view(expected.failure_names) == testing::kTimeOut;
  // Ten seconds gives a failing case time to fail for its own reason rather than the clock.
  request.timeout = waits_for_ever ? std::chrono::milliseconds(300) : std::chrono::seconds(10);
  const HttpsResult got = https_request(request);
  // A nonzero status means a reply is expected, whose status and body must both match.
  if (expected.status != 0) {
    ASSERT_TRUE(std::holds_alternative<HttpsReply>(got)) << failure_of(got);
    EXPECT_EQ(std::get<HttpsReply>(got).status, expected.status);
    EXPECT_EQ(std::get<HttpsReply>(got).body, expected.body);
  } else {
    EXPECT_THAT(failure_of(got), ContainsRegex(expected.failure_names));
  }
}

// A dripping body gives the status-only request its 200 but holds a whole-body request until the
// time-out. A 500 and a head cut short fail in both modes.
INSTANTIATE_TEST_SUITE_P(
    Replies, MisbehavingPeer,
    ::testing::ValuesIn(in_both_modes({
        {"OkWithADrippingBody", kOkHead, testing::AfterHead::Drip, reply(200), failure(testing::kTimeOut)},
        {"OkThenAReset", kOkHead, testing::AfterHead::Reset, reply(200), failure("reset")},
        {"OkAfterAnInformationalHead", "HTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n" + kOkHead,
         testing::AfterHead::Drip, reply(200), failure(testing::kTimeOut)},
        {"WholeOkThenClosed", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nmerci", testing::AfterHead::Close,
         reply(200), reply(200, "merci")},
        {"RedirectWithoutAddress", "HTTP/1.1 302 Found\r\nContent-Length: 100000\r\n\r\n",
         testing::AfterHead::Drip, reply(302), failure(testing::kTimeOut)},
        // curl follows no redirect whose address is empty or blank: that head is the final one.
        {"RedirectWithAnEmptyAddress", "HTTP/1.1 302 Found\r\nLocation:\r\nContent-Length: 5000\r\n\r\n",
         testing::AfterHead::Drip, reply(302), failure(testing::kTimeOut)},
        {"RedirectWithABlankAddressThenAReset",
         "HTTP/1.1 302 Found\r\nlocation: \t  \r\nContent-Length: 5000\r\n\r\n", testing::AfterHead::Reset,
         reply(302), failure("reset")},
        // A 304 has no body, whatever length it declares.
        {"NotModifiedWithAnEmptyAddress",
         "HTTP/1.1 304 Not Modified\r\nLocation:\r\nContent-Length: 5000\r\n\r\n", testing::AfterHead::Drip,
         reply(304), reply(304)},
        // Asked for or not, a 101 ends the heads: all that follows is the body.
        {"UnsolicitedSwitchingProtocols", "HTTP/1.1 101 Switching Protocols\r\n\r\n",
         testing::AfterHead::Drip, reply(101), failure(testing::kTimeOut)},
        {"ServerErrorWithADrippingBody",
         "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 100000\r\n\r\nerreu",
         testing::AfterHead::Drip, failure("statut HTTP 500"), failure("statut HTTP 500")},
        {"HeadNeverComes", "", testing::AfterHead::Stall, failure(testing::kTimeOut),
         failure(testing::kTimeOut)},
        {"OkCutMidLineThenClosed", "HTTP/1.1 200 OK\r\nContent-Ty", testing::AfterHead::Close,
         failure(kCutHead), failure(kCutHead)},
        {"OkWithoutItsEmptyLineThenClosed", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n",
         testing::AfterHead::Close, failure(kCutHead), failure(kCutHead)},
        {"OkWithoutItsEmptyLineAfterAnInformationalHeadThenClosed",
         "HTTP/1.1 103 Early Hints\r\n\r\nHTTP/1.1 200 OK\r\n", testing::AfterHead::Close, failure(kCutHead),
         failure(kCutHead)},
    })),
    [](const ::testing::TestParamInfo<MisbehavingPeerParam>& info) {
      return ::testing::PrintToString(info.param);
    });

// reply_text hands back the body unchanged when it is valid UTF-8, and otherwise one fixed failure
// whatever the fault.
TEST(HttpsReplyText, OnlyValidUtf8IsText) {
  struct Case {
    std::string body;
    bool text;
  };
  const Case cases[] = {
      {"", true},
      {"{\"v\":\"é€😀\"}", true},
      {"caf\xE9", false},              // Latin-1
      {"\xC0\xAF", false},             // overlong
      {"\xED\xA0\x80", false},         // a surrogate
      {"\xF4\x90\x80\x80", false},     // above U+10FFFF
      {"ab\xE2\x82", false},           // cut short
      {std::string("a\0b", 3), true},  // NUL is a character like any other
  };
  for (const Case& c : cases) {
    // The reply is built as status then body, with 200 as the status.
    const HttpsText got = reply_text(HttpsReply{200, c.body});
    SCOPED_TRACE(::testing::PrintToString(c.body));
    if (c.text) {
      ASSERT_TRUE(std::holds_alternative<std::string>(got));
      EXPECT_EQ(std::get<std::string>(got), c.body);
    } else {
      ASSERT_TRUE(std::holds_alternative<HttpsFailure>(got));
      // Every kind of invalid byte sequence gives this same description.
      EXPECT_EQ(std::get<HttpsFailure>(got).description, "réponse illisible comme texte (UTF-8 invalide)");
    }
  }
}

}  // namespace
}  // namespace quorvane::platform
