#include "support/scripted_tls_peer.hpp"

#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "support/tls_test_server.hpp"

namespace quorvane::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Every peer gives up after this, so that a test that goes wrong still ends.
constexpr auto kPeerLifetime = std::chrono::seconds(30);

std::string lower_ascii(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The request's head and, when it declares one, its body.
bool read_request(SSL* ssl) {
  std::string received;
  char buffer[4096];
  std::size_t head_end = std::string::npos;
  std::size_t wanted = 0;
  for (;;) {
    if (head_end == std::string::npos) {
      head_end = received.find("\r\n\r\n");
      if (head_end != std::string::npos) {
        head_end += 4;
        const std::string head = lower_ascii(received.substr(0, head_end));
        const std::size_t length = head.find("\r\ncontent-length:");
        wanted = head_end + (length == std::string::npos ? 0 : std::stoul(head.substr(length + 17)));
      }
    }
    if (head_end != std::string::npos && received.size() >= wanted) return true;
    const int got = SSL_read(ssl, buffer, sizeof buffer);
    if (got <= 0) return false;
    received.append(buffer, static_cast<std::size_t>(got));
  }
}

// A reset makes the client's system drop what it holds unread, so it may only come once the
// client has read all we sent: every byte acknowledged, and none waiting in the client's receive
// queue (which the loopback connection's entry in /proc/net/tcp shows). A connection no longer
// listed there has been closed by the client, which then wants nothing more either.
bool client_took_everything(int peer) {
  int unacknowledged = 0;
  if (::ioctl(peer, SIOCOUTQ, &unacknowledged) != 0 || unacknowledged != 0) return false;
  sockaddr_in ours{}, theirs{};
  socklen_t length = sizeof ours;
  ::getsockname(peer, reinterpret_cast<sockaddr*>(&ours), &length);
  length = sizeof theirs;
  ::getpeername(peer, reinterpret_cast<sockaddr*>(&theirs), &length);
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the column names
  while (std::getline(table, line)) {
    unsigned local_address = 0, local_port = 0, remote_address = 0, remote_port = 0, state = 0;
    unsigned long sending = 0, receiving = 0;
    if (std::sscanf(line.c_str(), " %*u: %X:%X %X:%X %X %lX:%lX", &local_address, &local_port,
                    &remote_address, &remote_port, &state, &sending, &receiving) != 7) {
      continue;
    }
    if (local_port == ntohs(theirs.sin_port) && remote_port == ntohs(ours.sin_port)) return receiving == 0;
  }
  return true;
}

bool write_all(SSL* ssl, const std::string& bytes) {
  if (bytes.empty()) return true;
  std::size_t written = 0;
  return SSL_write_ex(ssl, bytes.data(), bytes.size(), &written) == 1 && written == bytes.size();
}

}  // namespace

ScriptedTlsPeer::ScriptedTlsPeer(const TestCertificate& certificate, std::string head, AfterHead after)
    : head_(std::move(head)), after_(after), context_(SSL_CTX_new(TLS_server_method())) {
  if (!context_ || SSL_CTX_use_certificate(context_.get(), certificate.certificate.get()) != 1 ||
      SSL_CTX_use_PrivateKey(context_.get(), certificate.key.get()) != 1) {
    throw std::runtime_error("scripted TLS peer could not be set up");
  }
  socket_ = bound_loopback_socket(port_);
  ::listen(socket_, 1);
  thread_ = std::thread([this] { serve(); });
}

ScriptedTlsPeer::~ScriptedTlsPeer() {
  stopping_ = true;
  thread_.join();
  ::close(socket_);
}

std::string ScriptedTlsPeer::url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + path;
}

void ScriptedTlsPeer::serve() {
  // A write to a client that is gone must fail here, not stop the whole test program.
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);

  const auto deadline = Clock::now() + kPeerLifetime;
  const auto going_on = [&] { return !stopping_ && Clock::now() < deadline; };
  pollfd listening{socket_, POLLIN, 0};
  while (going_on() && ::poll(&listening, 1, 50) <= 0) {
  }
  if (!going_on()) return;
  const int peer = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
  if (peer < 0) return;
  // Bounds every blocking read and write of the handshake and the request.
  const timeval bound{5, 0};
  ::setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
  ::setsockopt(peer, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
  SSL* ssl = SSL_new(context_.get());
  SSL_set_fd(ssl, peer);
  bool connected = SSL_accept(ssl) == 1 && read_request(ssl) && write_all(ssl, head_);
  if (connected && after_ == AfterHead::Close) {
    SSL_shutdown(ssl);
    connected = false;
  }
  while (connected && going_on()) {
    if (after_ == AfterHead::Reset && client_took_everything(peer)) {
      // Closing with a zero linger time sends a reset in place of the orderly end.
      const linger hard{1, 0};
      ::setsockopt(peer, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
      break;
    }
    pollfd readable{peer, POLLIN, 0};
    if (::poll(&readable, 1, after_ == AfterHead::Reset ? 5 : 100) > 0) {
      char ignored[256];
      // The request is in, so what comes now can only be the end of the connection.
      connected = SSL_read(ssl, ignored, sizeof ignored) > 0;
    } else if (after_ == AfterHead::Drip && !head_.empty()) {
      connected = write_all(ssl, "x");
    }
  }
  SSL_free(ssl);  // no TLS close but the one asked for: the peer just goes away
  ::close(peer);
}

}  // namespace quorvane::testing
