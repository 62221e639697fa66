#include "platform/process_runner.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "platform/closed_pipes.hpp"

namespace quorvane::platform {
namespace {

TEST(ProcessRunner, ArgumentsReachTheProgramUntouchedByAnyShell) {
  const std::vector<std::string> arguments = {"%s|", "a b", "$HOME", "x;y", "\"q\"", "HKLM\\SOFTWARE\\x",
                                              "*",   "",    "é",     "`id`"};
  const std::optional<ProcessOutput> run = run_process("printf", arguments);
  ASSERT_TRUE(run);
  std::string expected;
  for (std::size_t i = 1; i < arguments.size(); ++i) expected += arguments[i] + "|";
  EXPECT_EQ(run->standard_output, expected);
  EXPECT_EQ(run->exit_status, 0);
}

TEST(ProcessRunner, CollectsBothStreamsAndTheExitStatus) {
  // A megabyte on each stream, standard error first: a runner reading one pipe at a time
  // would wait forever on a child stuck writing the other.
  const std::optional<ProcessOutput> run = run_process(
      "sh", {"-c",
             "head -c 1048576 /dev/zero | tr '\\0' e >&2; head -c 1048576 /dev/zero | tr '\\0' o; "
             "exit 3"});
  ASSERT_TRUE(run);
  EXPECT_EQ(run->standard_output, std::string(1048576, 'o'));
  EXPECT_EQ(run->standard_error, std::string(1048576, 'e'));
  EXPECT_EQ(run->exit_status, 3);
}

TEST(ProcessRunner, StandardInputIsEmpty) {
  const std::optional<ProcessOutput> run = run_process("sh", {"-c", "cat; echo fin"});
  ASSERT_TRUE(run);
  EXPECT_EQ(run->standard_output, "fin\n");
}

TEST(ProcessRunner, AProgramThatCannotBeStartedGivesNothing) {
  EXPECT_FALSE(run_process("quorvane-no-such-program", {}));
  EXPECT_FALSE(run_process("/nonexistent/dir/reg", {"query"}));
}

TEST(ProcessRunner, ProgramsGetTheUsualBrokenPipeSignalThoughTheProgramIgnoresIt) {
  ignore_closed_pipes();
  const std::optional<ProcessOutput> run = run_process("sh", {"-c", "yes | head -n 1 >/dev/null"});
  std::signal(SIGPIPE, SIG_DFL);
  ASSERT_TRUE(run);
  // Had it inherited the ignored signal, yes would go on to a write error and report it.
  EXPECT_EQ(run->standard_error, "");
}

}  // namespace
}  // namespace quorvane::platform
