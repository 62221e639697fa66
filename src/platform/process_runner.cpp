/*
 * Runs a program with arguments, its standard input on the null device, and collects all of its
 * standard output and standard error together with its exit status. The result is nullopt when the
 * pipes or the start fail. On Windows it builds a quoted UTF-16 command line for CreateProcessW
 * and reads standard error on a second thread. Elsewhere it uses posix_spawnp and polls both
 * pipes. Both sides close the parent's write ends right after the start, so the reads end when the
 * child's copies close.
 */
#include "platform/process_runner.hpp"

#ifdef _WIN32
#include <windows.h>

#include <thread>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

// Passed to the child so that it inherits this process's environment.
extern char** environ;
#endif

namespace quorvane::platform {

#ifdef _WIN32

namespace {

std::wstring widen(const std::string& text) {
  if (text.empty()) return {};
  // The first call only measures the UTF-16 length; the second fills the buffer.
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

// Quotes one argument so that the child's command-line parser gives it back unchanged.
void append_quoted(std::wstring& line, const std::wstring& argument) {
  // Plain arguments go in bare; an empty one still needs quotes or it would vanish from the line.
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled and one more escapes the quote: a\"b becomes
    // "a\\\"b", which parses back to a\"b.
    if (c == L'"') backslashes = backslashes * 2 + 1;
    line.append(backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

void read_all(HANDLE pipe, std::string& out) {
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) out.append(buffer, got);
}

std::string narrow(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                       nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr,
                      nullptr);
  return text;
}

}  // namespace

std::string system_program(const std::string& name) {
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  // On success the length excludes the terminator; if the buffer is too small, the length returned
  // is at least MAX_PATH, and the bare name is used then.
  if (length == 0 || length >= MAX_PATH) return name;
  return narrow(std::wstring(folder, length)) + "\\" + name + ".exe";
}

std::optional<ProcessOutput> run_process(const std::string& program,
                                         const std::vector<std::string>& arguments) {
  std::wstring command_line;
  append_quoted(command_line, widen(program));
  for (const std::string& argument : arguments) {
    command_line += L' ';
    append_quoted(command_line, widen(argument));
  }

  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE out_read = nullptr, out_write = nullptr, err_read = nullptr, err_write = nullptr;
  if (!CreatePipe(&out_read, &out_write, &inherit, 0)) return std::nullopt;
  if (!CreatePipe(&err_read, &err_write, &inherit, 0)) {
    CloseHandle(out_read);
    CloseHandle(out_write);
    return std::nullopt;
  }
  // Only the write ends go to the child.
  SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
  // The child's input is the null device, so a child that reads input gets end of file at once.
  HANDLE null_input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                  OPEN_EXISTING, 0, nullptr);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = null_input;
  startup.hStdOutput = out_write;
  startup.hStdError = err_write;
  PROCESS_INFORMATION info{};
  // CreateProcessW may write into the command-line buffer, so it gets the string's own writable
  // data. TRUE lets the child inherit the marked handles, and CREATE_NO_WINDOW keeps it from
  // opening a console window.
  const BOOL started = CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                      nullptr, nullptr, &startup, &info);
  // Without these closes the parent would hold write ends open and read_all would never see end of
  // file.
  CloseHandle(out_write);
  CloseHandle(err_write);
  if (null_input != INVALID_HANDLE_VALUE) CloseHandle(null_input);
  if (!started) {
    CloseHandle(out_read);
    CloseHandle(err_read);
    return std::nullopt;
  }

  ProcessOutput output;
  // Both pipes are drained at once so that a child filling one of them never stalls.
  std::thread error_reader([&] { read_all(err_read, output.standard_error); });
  read_all(out_read, output.standard_output);
  error_reader.join();
  // The wait comes after both pipes are drained, so a child blocked on a full pipe cannot deadlock
  // the wait.
  WaitForSingleObject(info.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(info.hProcess, &code);
  output.exit_status = static_cast<int>(code);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  CloseHandle(out_read);
  CloseHandle(err_read);
  return output;
}

#else

namespace {

// Owns both ends of one pipe; -1 marks an end that is closed.
struct Pipe {
  int read_end = -1;
  int write_end = -1;
  ~Pipe() {
    close_read();
    close_write();
  }
  bool open() {
    int fds[2];
    // Close-on-exec, so that children started by other threads never hold our ends open.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    read_end = fds[0];
    write_end = fds[1];
    return true;
  }
  void close_read() {
    if (read_end >= 0) ::close(read_end);
    read_end = -1;
  }
  void close_write() {
    if (write_end >= 0) ::close(write_end);
    write_end = -1;
  }
};

struct FileActions {
  posix_spawn_file_actions_t actions;
  // The destructor calls destroy only when init succeeded.
  bool ready = posix_spawn_file_actions_init(&actions) == 0;
  ~FileActions() {
    if (ready) posix_spawn_file_actions_destroy(&actions);
  }
};

// The program ignores SIGPIPE for itself; the programs it runs get the usual default back.
bool restore_pipe_signal(posix_spawnattr_t& attributes) {
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  // POSIX_SPAWN_SETSIGDEF makes the child reset the listed signals, here SIGPIPE, to their default
  // action.
  return posix_spawnattr_setsigdefault(&attributes, &defaults) == 0 &&
         posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF) == 0;
}

struct SpawnAttributes {
  posix_spawnattr_t attributes;
  bool initialised = posix_spawnattr_init(&attributes) == 0;
  // Destroy depends on `initialised` alone, while `ready` also needs the signal setting to have
  // succeeded.
  bool ready = initialised && restore_pipe_signal(attributes);
  ~SpawnAttributes() {
    if (initialised) posix_spawnattr_destroy(&attributes);
  }
};

// Reads both pipes until each reaches its end; polling both keeps a child that fills one
// pipe's buffer from waiting on us forever.
void drain(Pipe& out, Pipe& err, ProcessOutput& output) {
  char buffer[4096];
  while (out.read_end >= 0 || err.read_end >= 0) {
    // A closed end is -1, and poll ignores negative descriptors.
    pollfd fds[2] = {{out.read_end, POLLIN, 0}, {err.read_end, POLLIN, 0}};
    // An interrupted poll is retried; any other error stops draining with what has been read so
    // far.
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    Pipe* pipes[2] = {&out, &err};
    std::string* sinks[2] = {&output.standard_output, &output.standard_error};
    for (int i = 0; i < 2; ++i) {
      if (pipes[i]->read_end < 0 || fds[i].revents == 0) continue;
      const ssize_t got = ::read(pipes[i]->read_end, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        pipes[i]->close_read();
      }
    }
  }
}

}  // namespace

std::string system_program(const std::string& name) {
  // The bare name is enough here because posix_spawnp searches PATH.
  return name;
}

std::optional<ProcessOutput> run_process(const std::string& program,
                                         const std::vector<std::string>& arguments) {
  Pipe out;
  Pipe err;
  FileActions files;
  SpawnAttributes spawn;
  if (!out.open() || !err.open() || !files.ready || !spawn.ready) return std::nullopt;
  // The child's descriptor 0 comes from /dev/null and 1 and 2 are copied from the write ends. The
  // dup2 copies lose close-on-exec, while the originals close at exec.
  if (posix_spawn_file_actions_addopen(&files.actions, 0, "/dev/null", O_RDONLY, 0) != 0 ||
      posix_spawn_file_actions_adddup2(&files.actions, out.write_end, 1) != 0 ||
      posix_spawn_file_actions_adddup2(&files.actions, err.write_end, 2) != 0) {
    return std::nullopt;
  }

  std::vector<char*> argv;
  // posix_spawnp takes char* const[], so the strings' const is cast away.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int spawned =
      posix_spawnp(&pid, program.c_str(), &files.actions, &spawn.attributes, argv.data(), environ);
  // Closed whether or not the start succeeded, so that drain can reach end of file and no
  // descriptor is left behind.
  out.close_write();
  err.close_write();
  if (spawned != 0) return std::nullopt;

  ProcessOutput output;
  drain(out, err, output);
  int status = 0;
  pid_t waited = 0;
  do {
    waited = waitpid(pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited < 0) {
    output.exit_status = -1;  // reaped elsewhere (SIGCHLD ignored); the output is still good
  } else if (WIFEXITED(status)) {
    output.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    // A shell-style status: 128 plus the signal number, for example 137 for SIGKILL.
    output.exit_status = 128 + WTERMSIG(status);
  }
  return output;
}

#endif

}  // namespace quorvane::platform
