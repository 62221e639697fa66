#include "support/tls_test_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace quorvane::testing {

int bound_loopback_socket(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    throw std::runtime_error("bind failed");
  }
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return fd;
}

TlsTestServer::TlsTestServer(const TestCertificate& certificate,
                             const std::function<void(httplib::SSLServer&)>& routes)
    : server_(certificate.certificate.get(), certificate.key.get()) {
  if (!server_.is_valid()) throw std::runtime_error("test TLS server could not be set up");
  server_.set_keep_alive_max_count(1);
  routes(server_);
  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("test TLS server could not bind");
  // Connections made before the loop runs wait in the backlog.
  thread_ = std::thread([this] {
    server_.listen_after_bind();
    loop_ended_ = true;
  });
  // stop() does nothing until the loop runs, so a server stopped too early would never end: wait
  // for the loop, however long it takes to come, unless it has given up already.
  while (!server_.is_running() && !loop_ended_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TlsTestServer::~TlsTestServer() {
  server_.stop();
  thread_.join();
}

std::string TlsTestServer::url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + path;
}

// Bound without SO_REUSEADDR: nothing else can take the port meanwhile, and while it does not
// listen the system refuses every connection to it.
BoundPort::BoundPort() : socket_(bound_loopback_socket(port_)) {}

BoundPort::~BoundPort() {
  ::close(socket_);
}

SilentListener::SilentListener() {
  ::listen(socket_, 8);
}

OneShotTcpServer::OneShotTcpServer(std::string reply) : reply_(std::move(reply)) {
  socket_ = bound_loopback_socket(port_);
  ::listen(socket_, 1);
  thread_ = std::thread([this] {
    // Bounded: gives up after a few seconds without a peer.
    pollfd waiting{socket_, POLLIN, 0};
    if (::poll(&waiting, 1, 10000) <= 0) return;
    const int peer = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) return;
    char buffer[1024];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (received_.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd readable{peer, POLLIN, 0};
      if (::poll(&readable, 1, 1000) <= 0) continue;
      const ssize_t got = ::recv(peer, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      received_.append(buffer, static_cast<std::size_t>(got));
    }
    ::send(peer, reply_.data(), reply_.size(), MSG_NOSIGNAL);
    ::close(peer);
  });
}

OneShotTcpServer::~OneShotTcpServer() {
  if (thread_.joinable()) thread_.join();
  ::close(socket_);
}

std::string OneShotTcpServer::received() {
  if (thread_.joinable()) thread_.join();
  return received_;
}

TunnellingProxy::TunnellingProxy() {
  socket_ = bound_loopback_socket(port_);
  ::listen(socket_, 1);
  thread_ = std::thread([this] { serve(); });
}

TunnellingProxy::~TunnellingProxy() {
  if (thread_.joinable()) thread_.join();
  ::close(socket_);
}

std::string TunnellingProxy::connect_head() {
  if (thread_.joinable()) thread_.join();
  return head_;
}

void TunnellingProxy::serve() {
  // Bounded like the one-shot server: gives up after a few seconds without a peer or traffic.
  pollfd waiting{socket_, POLLIN, 0};
  if (::poll(&waiting, 1, 10000) <= 0) return;
  const int client = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
  if (client < 0) return;
  char buffer[16384];
  while (head_.find("\r\n\r\n") == std::string::npos) {
    pollfd readable{client, POLLIN, 0};
    const ssize_t got = ::poll(&readable, 1, 10000) > 0 ? ::recv(client, buffer, sizeof buffer, 0) : -1;
    if (got <= 0) break;
    head_.append(buffer, static_cast<std::size_t>(got));
  }
  // "CONNECT 127.0.0.1:port HTTP/1.1"; only loopback ports are ever reached.
  const std::size_t colon = head_.find("CONNECT 127.0.0.1:");
  const int target = colon == 0 ? std::atoi(head_.c_str() + 18) : 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(target));
  const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (target > 0 && ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    const std::string established = "HTTP/1.1 200 Connection established\r\n\r\n";
    ::send(client, established.data(), established.size(), MSG_NOSIGNAL);
    for (;;) {
      pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
      if (::poll(ends, 2, 10000) <= 0) break;
      const int from = (ends[0].revents != 0) ? client : server;
      const ssize_t got = ::recv(from, buffer, sizeof buffer, 0);
      if (got <= 0 || ::send(from == client ? server : client, buffer, static_cast<std::size_t>(got),
                             MSG_NOSIGNAL) != got) {
        break;
      }
    }
  }
  ::close(server);
  ::close(client);
}

}  // namespace quorvane::testing
