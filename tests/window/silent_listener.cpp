// Stands in for a sound server that has hung: it listens on the Unix socket named by its
// argument, takes every connection and never answers one. It runs until it is killed.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  sockaddr_un address{};
  if (argc != 2 || std::strlen(argv[1]) >= sizeof(address.sun_path)) {
    std::fprintf(stderr, "usage: silent_listener SOCKET_PATH\n");
    return 2;
  }
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, argv[1]);
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(listener, 64) != 0) {
    std::perror("silent_listener");
    return 1;
  }
  for (;;) {
    // Each connection is held open, unread, for as long as the listener runs.
    if (accept(listener, nullptr, nullptr) < 0 && errno != EINTR) {
      std::perror("silent_listener: accept");
      return 1;
    }
  }
}
