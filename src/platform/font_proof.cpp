#include "platform/font_proof.hpp"

#include <utility>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

extern char** environ;
#endif

namespace quorvane::platform {

#ifdef _WIN32

namespace {

// Where no helper is started: the prover runs when the verdict is asked for.
class InProcessProof final : public FontProof {
 public:
  InProcessProof(std::vector<std::uint8_t> bytes, FontProver prove)
      : bytes_(std::move(bytes)), prove_(std::move(prove)) {}
  Verdict wait(const std::function<bool()>&) override {
    Verdict verdict;
    verdict.reason = prove_(bytes_);
    verdict.proven = !verdict.reason.has_value();
    return verdict;
  }

 private:
  std::vector<std::uint8_t> bytes_;
  FontProver prove_;
};

}  // namespace

std::unique_ptr<FontProof> start_font_proof(std::vector<std::uint8_t> bytes, const FontProver& in_process,
                                            const FontProofLimits&) {
  return std::make_unique<InProcessProof>(std::move(bytes), in_process);
}

void serve_font_proof_if_asked(int, char**, const FontProver&) {}

#else

namespace {

// The helper's name in its argument list: how the program's binary knows it was started as one.
constexpr const char* kHelperName = "quorvane-font-proof";
// The answers on the helper's standard output.
constexpr const char* kProvenAnswer = "ok\n";
constexpr const char* kRefusedPrefix = "non ";

constexpr std::chrono::milliseconds kPollInterval{5};

FontProof::Verdict verdict_of(std::optional<std::string> reason) {
  FontProof::Verdict verdict;
  verdict.proven = !reason.has_value();
  verdict.reason = std::move(reason);
  return verdict;
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

bool write_all(int fd, const std::uint8_t* data, std::size_t length) {
  while (length > 0) {
    const ssize_t wrote = ::write(fd, data, length);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    data += wrote;
    length -= static_cast<std::size_t>(wrote);
  }
  return true;
}

// The first line of a small /proc file of the process.
std::string proc_line(pid_t pid, const char* file) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/%s", static_cast<int>(pid), file);
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char buffer[1024];
  const ssize_t got = ::read(fd, buffer, sizeof buffer - 1);
  ::close(fd);
  return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
}

// Processor time, user and system, that the process has spent.
double cpu_seconds_of(pid_t pid) {
  const std::string stat = proc_line(pid, "stat");
  // The command name in parentheses may hold anything; the fields follow its last parenthesis.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0.0;
  unsigned long long user = 0;
  unsigned long long system = 0;
  // After the name: state, then ten fields before utime and stime.
  if (std::sscanf(stat.c_str() + close + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user,
                  &system) != 2) {
    return 0.0;
  }
  return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Resident, or with `virtual_size` the whole address space, of the process.
std::size_t memory_of(pid_t pid, bool virtual_size) {
  unsigned long long size = 0;
  unsigned long long resident = 0;
  if (std::sscanf(proc_line(pid, "statm").c_str(), "%llu %llu", &size, &resident) != 2) return 0;
  return static_cast<std::size_t>(virtual_size ? size : resident) *
         static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

class HelperProof final : public FontProof {
 public:
  HelperProof(pid_t pid, int answer_fd, const FontProofLimits& limits)
      : pid_(pid), answer_fd_(answer_fd), limits_(limits) {
    watcher_ = std::thread([this] { watch(); });
  }
  ~HelperProof() override {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    watcher_.join();
    close_fd(answer_fd_);
  }

  Verdict wait(const std::function<bool()>& abandoned) override {
    std::unique_lock lock(mutex_);
    while (!verdict_) {
      lock.unlock();
      const bool give_up = abandoned && abandoned();
      lock.lock();
      if (give_up) {
        stop_ = true;
        changed_.wait(lock, [this] { return verdict_.has_value(); });
        break;
      }
      changed_.wait_for(lock, kPollInterval, [this] { return verdict_.has_value(); });
    }
    return *verdict_;
  }

 private:
  // Follows the helper until it answers and ends, or until a limit is reached or the caller gives
  // up, whichever comes first, and always reaps it.
  void watch() {
    const auto started = std::chrono::steady_clock::now();
    std::string answer;
    bool answered = false;  // its standard output closed
    for (;;) {
      pollfd readable{answer_fd_, POLLIN, 0};
      const int ready =
          ::poll(answered ? nullptr : &readable, answered ? 0 : 1, static_cast<int>(kPollInterval.count()));
      if (ready > 0) {
        char buffer[512];
        const ssize_t got = ::read(answer_fd_, buffer, sizeof buffer);
        if (got > 0 && answer.size() < 4096) answer.append(buffer, static_cast<std::size_t>(got));
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) answered = true;
      }
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        // Whatever it wrote before it ended is in the pipe still.
        char buffer[512];
        ssize_t got = 0;
        while (!answered && (got = ::read(answer_fd_, buffer, sizeof buffer)) > 0 && answer.size() < 4096)
          answer.append(buffer, static_cast<std::size_t>(got));
        finish(ended_verdict(status, answer));
        return;
      }
      bool stop = false;
      {
        std::lock_guard lock(mutex_);
        stop = stop_;
      }
      const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      if (stop) {
        kill_and_finish(FontProof::Verdict{});
        return;
      }
      if (cpu_seconds_of(pid_) > limits_.cpu_seconds || wall > limits_.wall_seconds) {
        kill_and_finish(verdict_of(kFontTooSlow));
        return;
      }
      if (memory_of(pid_, false) > limits_.memory_bytes) {
        kill_and_finish(verdict_of(kFontTooLarge));
        return;
      }
    }
  }

  static Verdict ended_verdict(int status, const std::string& answer) {
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU) return verdict_of(kFontTooSlow);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return verdict_of(kFontUnreadable);
    if (answer == kProvenAnswer) return verdict_of(std::nullopt);
    const std::size_t prefix = std::strlen(kRefusedPrefix);
    if (answer.size() > prefix + 1 && answer.compare(0, prefix, kRefusedPrefix) == 0 && answer.back() == '\n')
      return verdict_of(answer.substr(prefix, answer.size() - prefix - 1));
    return verdict_of(kFontUnreadable);
  }

  void kill_and_finish(Verdict verdict) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    finish(std::move(verdict));
  }

  void finish(Verdict verdict) {
    std::lock_guard lock(mutex_);
    verdict_ = std::move(verdict);
    changed_.notify_all();
  }

  const pid_t pid_;
  int answer_fd_;
  const FontProofLimits limits_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stop_ = false;
  std::optional<Verdict> verdict_;
  std::thread watcher_;
};

// A proof that could not start: its verdict is known at once.
class FailedProof final : public FontProof {
 public:
  explicit FailedProof(std::string reason) : reason_(std::move(reason)) {}
  Verdict wait(const std::function<bool()>&) override { return verdict_of(reason_); }

 private:
  std::string reason_;
};

std::string unable_to_prove(int error) {
  return std::string("vérification impossible (") + std::strerror(error) + ")";
}

// The bytes in a sealed in-memory file: the helper reads them as its standard input, and neither
// side can change what the other sees.
int sealed_copy(const std::vector<std::uint8_t>& bytes) {
  const int fd = ::memfd_create("quorvane-font", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  if (!write_all(fd, bytes.data(), bytes.size()) ||
      ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0 ||
      ::lseek(fd, 0, SEEK_SET) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

std::string format_number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

}  // namespace

std::unique_ptr<FontProof> start_font_proof(std::vector<std::uint8_t> bytes, const FontProver&,
                                            const FontProofLimits& limits) {
  int input = sealed_copy(bytes);
  if (input < 0) return std::make_unique<FailedProof>(unable_to_prove(errno));
  int answer[2] = {-1, -1};
  if (::pipe2(answer, O_CLOEXEC) != 0) {
    const int error = errno;
    close_fd(input);
    return std::make_unique<FailedProof>(unable_to_prove(error));
  }
  int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, input, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&files, answer[1], STDOUT_FILENO);
  // What a crashing face makes the helper print is not the user's business.
  if (quiet >= 0) posix_spawn_file_actions_adddup2(&files, quiet, STDERR_FILENO);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  // Nothing else of ours, close-on-exec or not (a library's descriptor), reaches the helper.
  posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1);
#endif
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigfillset(&signals);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::string cpu = format_number(limits.cpu_seconds);
  std::string memory = std::to_string(limits.memory_bytes);
  char* argv[] = {const_cast<char*>(kHelperName), cpu.data(), memory.data(), nullptr};
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, "/proc/self/exe", &files, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  close_fd(input);
  close_fd(answer[1]);
  close_fd(quiet);
  if (spawned != 0) {
    close_fd(answer[0]);
    return std::make_unique<FailedProof>(unable_to_prove(spawned));
  }
  return std::make_unique<HelperProof>(pid, answer[0], limits);
}

void serve_font_proof_if_asked(int argc, char** argv, const FontProver& prove) {
  if (argc < 3 || argv[0] == nullptr || std::strcmp(argv[0], kHelperName) != 0) return;
  // Gone with the program, whenever it goes.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  const double cpu_seconds = std::strtod(argv[1], nullptr);
  const unsigned long long memory_bytes = std::strtoull(argv[2], nullptr, 10);
  // Limits of its own behind the program's watch: they hold even if the program cannot watch.
  rlimit none{0, 0};
  ::setrlimit(RLIMIT_CORE, &none);
  const rlim_t cpu = static_cast<rlim_t>(std::ceil(cpu_seconds)) + 1;
  rlimit cpu_limit{cpu, cpu + 1};
  ::setrlimit(RLIMIT_CPU, &cpu_limit);
#if !defined(__SANITIZE_ADDRESS__)
  // The sanitizer reserves terabytes of address space up front; its builds rely on the watch.
  const rlim_t address_space = memory_of(::getpid(), true) + memory_bytes;
  rlimit space{address_space, address_space};
  ::setrlimit(RLIMIT_AS, &space);
#else
  (void)memory_bytes;
#endif

  std::vector<std::uint8_t> bytes;
  struct stat input;
  if (::fstat(STDIN_FILENO, &input) == 0 && input.st_size > 0)
    bytes.reserve(static_cast<std::size_t>(input.st_size));
  std::uint8_t buffer[65536];
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  std::optional<std::string> reason;
  try {
    reason = prove(bytes);
  } catch (const std::bad_alloc&) {
    reason = kFontTooLarge;
  }
  std::string answer = reason ? std::string(kRefusedPrefix) + *reason + "\n" : std::string(kProvenAnswer);
  // A reason is one line.
  for (std::size_t i = 0; i + 1 < answer.size(); ++i)
    if (answer[i] == '\n') answer[i] = ' ';
  write_all(STDOUT_FILENO, reinterpret_cast<const std::uint8_t*>(answer.data()), answer.size());
  std::_Exit(0);
}

#endif

}  // namespace quorvane::platform
