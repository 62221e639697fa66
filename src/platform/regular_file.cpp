/*
 * Reads a whole file into memory only after checking, on the descriptor already opened, that it is
 * a regular file within a size limit. Small wrappers give read_regular_file one set of calls over
 * the Windows C runtime and POSIX. Checking the open descriptor rather than the path means the
 * object checked is the one read. Every failure becomes text in `error`: the system's message, or
 * a phrase naming the kind of special file; no bytes are returned with it.
 */
#include "platform/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace quorvane::platform {

namespace {

#ifdef _WIN32
using Stat = struct _stat64;
// _O_BINARY keeps the C runtime from translating line ends, so the bytes are the file's own.
int open_without_waiting(const char* path) {
  return _open(path, _O_RDONLY | _O_BINARY);
}
int stat_of(int fd, Stat* stat) {
  return _fstat64(fd, stat);
}
long read_some(int fd, std::uint8_t* into, std::size_t length) {
  return _read(fd, into, static_cast<unsigned>(length));
}
void close_file(int fd) {
  _close(fd);
}
bool is_regular(const Stat& stat) {
  return (stat.st_mode & _S_IFMT) == _S_IFREG;
}
bool is_directory(const Stat& stat) {
  return (stat.st_mode & _S_IFMT) == _S_IFDIR;
}
// Only character devices get a name here; anything else falls back to the generic phrase in
// read_regular_file.
const char* kind_of(const Stat& stat) {
  return (stat.st_mode & _S_IFMT) == _S_IFCHR ? "périphérique" : nullptr;
}
#else
using Stat = struct stat;
int open_without_waiting(const char* path) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer; a terminal must not become ours.
  return open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}
int stat_of(int fd, Stat* stat) {
  return fstat(fd, stat);
}
long read_some(int fd, std::uint8_t* into, std::size_t length) {
  return static_cast<long>(read(fd, into, length));
}
void close_file(int fd) {
  close(fd);
}
bool is_regular(const Stat& stat) {
  return S_ISREG(stat.st_mode);
}
bool is_directory(const Stat& stat) {
  return S_ISDIR(stat.st_mode);
}
const char* kind_of(const Stat& stat) {
  if (S_ISFIFO(stat.st_mode)) return "tube nommé";
  if (S_ISCHR(stat.st_mode)) return "périphérique caractère";
  if (S_ISBLK(stat.st_mode)) return "périphérique bloc";
  if (S_ISSOCK(stat.st_mode)) return "socket";
  return nullptr;
}
#endif

// Closes the descriptor on every return after a successful open.
struct FileCloser {
  int fd;
  ~FileCloser() { close_file(fd); }
};

// An errno of zero is reported as EIO, so a failure that set no errno still reads as an I/O error.
std::string system_error(int error) {
  return std::strerror(error != 0 ? error : EIO);
}

}  // namespace

FileRead read_regular_file(const std::string& path, std::size_t max_bytes) {
  FileRead result;
  // Cleared so that an open failing without setting errno is told apart; it is then reported as
  // ENOENT.
  errno = 0;
  const int fd = open_without_waiting(path.c_str());
  if (fd < 0) {
    result.error = system_error(errno != 0 ? errno : ENOENT);
    return result;
  }
  const FileCloser closer{fd};
  Stat stat{};
  if (stat_of(fd, &stat) != 0) {
    result.error = system_error(errno);
    return result;
  }
  if (!is_regular(stat)) {
    if (is_directory(stat)) {
      result.error = system_error(EISDIR);
    } else {
      const char* kind = kind_of(stat);
      result.error = std::string(kind != nullptr ? kind : "objet spécial") + ", pas un fichier ordinaire";
    }
    return result;
  }
  // Refused before any read: with `max_bytes` 1000, an `st_size` of 1001 gives EFBIG.
  if (stat.st_size < 0 || static_cast<std::uint64_t>(stat.st_size) > max_bytes) {
    result.error = system_error(EFBIG);
    return result;
  }
  // Read until the end, however the size changes meanwhile, and never past the limit.
  constexpr std::size_t kChunk = 1 << 16;
  for (;;) {
    const std::size_t held = result.bytes.size();
    // The vector grows by a chunk, the read fills its tail, and it is then cut back to what
    // arrived.
    result.bytes.resize(held + kChunk);
    errno = 0;
    const long got = read_some(fd, result.bytes.data() + held, kChunk);
    // An interrupted read is retried with the vector back at its earlier size.
    if (got < 0 && errno == EINTR) {
      result.bytes.resize(held);
      continue;
    }
    if (got < 0) {
      result.error = system_error(errno);
      break;
    }
    result.bytes.resize(held + static_cast<std::size_t>(got));
    // Checked after every chunk, so a file that grew since fstat is still capped: with a limit of
    // 100000, 65536 bytes held plus 34465 read gives 100001 and fails.
    if (result.bytes.size() > max_bytes) {
      result.error = system_error(EFBIG);
      break;
    }
    // A zero-length read marks the end, and only after the limit check.
    if (got == 0) break;
  }
  // A failed read keeps no partial bytes.
  if (!result.error.empty()) result.bytes.clear();
  return result;
}

}  // namespace quorvane::platform
