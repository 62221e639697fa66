// A TLS server on 127.0.0.1 for one connection that answers with a fixed head and then
// misbehaves as told: what cpp-httplib cannot be made to do (reset a connection, stall forever).
#pragma once

#include <openssl/ssl.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "support/tls_test_pki.hpp"

namespace quorvane::testing {

enum class AfterHead {
  Drip,   // one body byte every 100 ms, for as long as the peer lives
  Reset,  // a TCP reset, no TLS close, once the client has taken in everything sent
  Close,  // an orderly end: the TLS close, then the TCP one
  Stall,  // nothing more
};

class ScriptedTlsPeer {
 public:
  // An empty head stalls right after the request.
  ScriptedTlsPeer(const TestCertificate& certificate, std::string head, AfterHead after);
  ~ScriptedTlsPeer();
  ScriptedTlsPeer(const ScriptedTlsPeer&) = delete;
  ScriptedTlsPeer& operator=(const ScriptedTlsPeer&) = delete;

  std::string url(const std::string& path) const;

 private:
  struct ContextFree {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
  };

  void serve();

  int socket_ = -1;
  int port_ = 0;
  std::string head_;
  AfterHead after_;
  std::unique_ptr<SSL_CTX, ContextFree> context_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace quorvane::testing
