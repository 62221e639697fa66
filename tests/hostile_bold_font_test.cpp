// Bold font files made to hold, bloat or crash whatever builds glyphs from them, each given to a
// whole start-up in a child process: the app must be built with plain titles and the one line,
// never crash and never hang. The files are made at test time by tests/support/hostile_fonts.py.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/font_proof.hpp"
#include "platform/process_runner.hpp"
#include "support/font_tables.hpp"
#include "support/startup_child.hpp"

extern char** environ;

namespace quorvane {
namespace {

namespace fs = std::filesystem;

// Far beyond what the proof's limits let a start-up take, even under the sanitizer on a loaded
// machine: only a start-up that hangs reaches it.
constexpr std::chrono::seconds kHangDeadline{120};

struct ChildRun {
  bool ended = false;  // before the deadline
  int status = 0;
  std::string out;
  std::string err;
};

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs `argv` with its output in files, polling for its end until the deadline, then kills it.
ChildRun run_with_deadline(const std::vector<std::string>& argv, const fs::path& folder) {
  const fs::path out = folder / "out.txt";
  const fs::path err = folder / "err.txt";
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, args[0], &files, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  ChildRun run;
  if (spawned != 0) return run;
  const auto deadline = std::chrono::steady_clock::now() + kHangDeadline;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      run.out = read_text(out);
      run.err = read_text(err);
      return run;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  run.ended = true;
  run.status = status;
  run.out = read_text(out);
  run.err = read_text(err);
  return run;
}

struct HostileCase {
  std::string file;  // as hostile_fonts.py names it
  // The start-up runs under this address-space limit (KiB, as `ulimit -v` takes it); 0 for none.
  unsigned long address_space_kib = 0;
};

// A folder of the test's own, removed with it.
struct TestFolder {
  TestFolder() {
    std::string pattern = ::testing::TempDir() + "/quorvane-font-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~TestFolder() {
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
  }
  fs::path path;
};

class HostileBoldFontTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileBoldFontTest, StartsWithPlainTitlesAndTheLineSayingWhy) {
  const HostileCase& c = GetParam();
#if defined(__SANITIZE_ADDRESS__)
  if (c.address_space_kib != 0) GTEST_SKIP() << "the sanitizer needs terabytes of address space";
#endif
  TestFolder folder;
  ASSERT_FALSE(folder.path.empty());
  const auto made =
      platform::run_process("/usr/bin/python3", {QUORVANE_TEST_SOURCE_DIR "/support/hostile_fonts.py",
                                                 testing::kSystemBoldFont, folder.path.string(), c.file});
  ASSERT_TRUE(made.has_value());
  ASSERT_EQ(made->exit_status, 0) << made->standard_error;
  const fs::path font = folder.path / c.file;
  ASSERT_TRUE(fs::is_regular_file(font)) << font;
  std::vector<std::string> argv = {"/proc/self/exe", testing::kStartupChildFlag, font.string()};
  if (c.address_space_kib != 0) {
    argv = {"/bin/sh",
            "-c",
            "ulimit -v " + std::to_string(c.address_space_kib) + " && exec \"$0\" \"$@\"",
            fs::read_symlink("/proc/self/exe").string(),
            testing::kStartupChildFlag,
            font.string()};
  }
  const ChildRun run = run_with_deadline(argv, folder.path);

  ASSERT_TRUE(run.ended) << "start-up still running after " << kHangDeadline.count() << " s";
  ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << WTERMSIG(run.status) << "; " << run.err;
  EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.err;
  EXPECT_EQ(run.out, "bold_titles=0\n") << run.err;
  const std::string prefix = "titres en gras désactivés : " + font.string() + " illisible (";
  EXPECT_THAT(run.err, ::testing::AnyOf(::testing::HasSubstr(prefix + platform::kFontTooSlow + ")\n"),
                                        ::testing::HasSubstr(prefix + platform::kFontTooLarge + ")\n")));
  // The gamepad's line and the font's, nothing else.
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileBoldFontTest,
    ::testing::Values(HostileCase{"autohint_composite_100k.ttf"}, HostileCase{"autohint_composite_1m.ttf"},
                      HostileCase{"composite_chain_256.ttf"}, HostileCase{"tricky_bytecode.ttf"},
                      HostileCase{"tricky_composite_256.ttf"}, HostileCase{"woff_zlib_bomb_1g.woff"},
                      HostileCase{"woff_zlib_bomb_2g.woff"}, HostileCase{"cff_subroutine_tree.otf"},
                      HostileCase{"cff_subroutine_tree_small.otf"}, HostileCase{"zigzag_8192.ttf"},
                      // Where the program's own address space is limited too.
                      HostileCase{"woff_zlib_bomb_1g.woff", 3'300'000}),
    [](const auto& info) {
      std::string name = info.param.file.substr(0, info.param.file.find('.'));
      if (info.param.address_space_kib != 0) name += "_in_limited_address_space";
      return name;
    });

// Every bold face this machine has, as a user might have it at the bold font path: each is sound,
// so each gives bold titles.
std::vector<std::string> installed_bold_faces() {
  std::vector<std::string> faces;
  const std::vector<std::string> kinds = {".ttf", ".otf", ".ttc",  ".otc",  ".t1",
                                          ".pfb", ".pfa", ".woff", ".woff2"};
  std::error_code error;
  for (fs::recursive_directory_iterator it("/usr/share/fonts", error), end; it != end; it.increment(error)) {
    if (error || !it->is_regular_file()) continue;
    const std::string name = it->path().filename().string();
    std::string lower = name;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const bool bold = lower.find("bold") != std::string::npos && lower.find("italic") == std::string::npos &&
                      lower.find("oblique") == std::string::npos;
    if (bold && std::find(kinds.begin(), kinds.end(), it->path().extension().string()) != kinds.end())
      faces.push_back(it->path().string());
  }
  std::sort(faces.begin(), faces.end());
  return faces;
}

class InstalledBoldFaceTest : public ::testing::TestWithParam<std::string> {};

TEST_P(InstalledBoldFaceTest, GivesBoldTitles) {
  TestFolder folder;
  ASSERT_FALSE(folder.path.empty());
  const ChildRun run =
      run_with_deadline({"/proc/self/exe", testing::kStartupChildFlag, GetParam()}, folder.path);
  ASSERT_TRUE(run.ended);
  ASSERT_TRUE(WIFEXITED(run.status)) << run.err;
  EXPECT_EQ(run.out, "bold_titles=1\n") << run.err;
  EXPECT_THAT(run.err, ::testing::Not(::testing::HasSubstr("titres en gras"))) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Installed, InstalledBoldFaceTest, ::testing::ValuesIn(installed_bold_faces()),
                         [](const auto& info) {
                           const fs::path path(info.param);
                           std::string name =
                               path.parent_path().filename().string() + "_" + path.filename().string();
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

}  // namespace
}  // namespace quorvane
