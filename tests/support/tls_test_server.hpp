// HTTPS and raw TCP servers on 127.0.0.1 for the network tests; each stops with its object.
#pragma once

#include <httplib.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "support/tls_test_pki.hpp"

namespace quorvane::testing {

class TlsTestServer {
 public:
  // Routes are set up before the server starts listening on a free port of 127.0.0.1.
  TlsTestServer(const TestCertificate& certificate, const std::function<void(httplib::SSLServer&)>& routes);
  ~TlsTestServer();
  TlsTestServer(const TlsTestServer&) = delete;
  TlsTestServer& operator=(const TlsTestServer&) = delete;

  int port() const { return port_; }
  std::string url(const std::string& path) const;

 private:
  httplib::SSLServer server_;
  int port_ = 0;
  std::atomic<bool> loop_ended_{false};
  std::thread thread_;
};

// A socket bound to a port of 127.0.0.1 and held while the object lives, so that no other test
// can take the port meanwhile.
class BoundPort {
 public:
  BoundPort();
  ~BoundPort();
  BoundPort(const BoundPort&) = delete;
  BoundPort& operator=(const BoundPort&) = delete;
  int port() const { return port_; }

 protected:
  int port_ = 0;  // before socket_: binding writes it
  int socket_ = -1;
};

// A port on 127.0.0.1 that takes connections into its backlog and never says a word.
class SilentListener : public BoundPort {
 public:
  SilentListener();
};

// A port on 127.0.0.1 where nothing listens while the object lives: connections are refused.
class ClosedPort : public BoundPort {};

// A TCP socket bound to a free port of 127.0.0.1, not listening yet.
int bound_loopback_socket(int& port);

// Accepts one connection, keeps what the peer sent up to the end of its header block, answers
// with a fixed reply and hangs up. Stands in for an HTTP proxy.
class OneShotTcpServer {
 public:
  explicit OneShotTcpServer(std::string reply);
  ~OneShotTcpServer();
  OneShotTcpServer(const OneShotTcpServer&) = delete;
  OneShotTcpServer& operator=(const OneShotTcpServer&) = delete;
  int port() const { return port_; }
  std::string received();  // waits until the connection is done

 private:
  int socket_ = -1;
  int port_ = 0;
  std::string reply_;
  std::string received_;
  std::thread thread_;
};

// An HTTP proxy for one connection: answers its CONNECT to a port of 127.0.0.1 and then carries
// the bytes both ways until one side hangs up.
class TunnellingProxy {
 public:
  TunnellingProxy();
  ~TunnellingProxy();
  TunnellingProxy(const TunnellingProxy&) = delete;
  TunnellingProxy& operator=(const TunnellingProxy&) = delete;
  int port() const { return port_; }
  std::string connect_head();  // waits until the connection is done

 private:
  void serve();

  int socket_ = -1;
  int port_ = 0;
  std::string head_;
  std::thread thread_;
};

}  // namespace quorvane::testing
