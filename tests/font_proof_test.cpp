/*
 * Tests start_font_proof. It judges font bytes with a prove function in a separate helper process,
 * under limits on processor time, wall time and memory, and returns a FontProof. The FontProof's
 * wait gives a Verdict: proven, or refused with a reason string. helpers_left scans /proc for
 * children of this process named quorvane-font-proof, counting them whether or not they have been
 * reaped. This lets the tests check that giving up on a proof, or dropping it, leaves no helper
 * behind.
 */
#include "platform/font_proof.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "screens/fonts.hpp"
#include "support/font_tables.hpp"

namespace quorvane::platform {
namespace {

// The helpers of this process still there, reaped or not.
int helpers_left() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // stat is parsed after the last ')', because the command name in parentheses may itself
    // contain spaces or parentheses. The two fields after it are the state letter and the parent
    // pid.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) != 2 || parent != getpid()) continue;
    std::ifstream cmdline(entry.path() / "cmdline");
    std::string name;
    // cmdline separates arguments with NUL bytes, so reading up to the first NUL gives the program
    // name as it was started.
    std::getline(cmdline, name, '\0');
    if (name == "quorvane-font-proof") ++count;
  }
  return count;
}

// Each limit of the helper decides on its own, and a sound face within them all is proven.
struct LimitCase {
  std::string name;
  FontProofLimits limits;
  bool proven;
  std::string reason;
};

class FontProofLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(FontProofLimitTest, TheHelperIsStoppedAtTheFirstLimitReached) {
  const LimitCase& c = GetParam();
  // Requiring a real bold font larger than 1 KiB keeps an empty or stub font from making the cases
  // meaningless.
  ASSERT_GT(testing::system_bold_font().size(), 1024u);
  auto proof = start_font_proof(testing::system_bold_font(), screens::prove_bold_font, c.limits);
  // wait gets an empty give-up callback, so the verdict comes from the helper or from its limits.
  const FontProof::Verdict verdict = proof->wait({});
  EXPECT_EQ(verdict.proven, c.proven);
  if (c.proven) {
    EXPECT_FALSE(verdict.reason.has_value()) << *verdict.reason;
  } else {
    EXPECT_EQ(verdict.reason.value_or("none"), c.reason);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Limits, FontProofLimitTest,
    ::testing::Values(
        LimitCase{"within_all", kFontProofLimits, true, ""},
        LimitCase{"no_processor_time", {0.0, 60.0, kFontProofLimits.memory_bytes}, false, kFontTooSlow},
        LimitCase{"no_wall_time", {60.0, 0.0, kFontProofLimits.memory_bytes}, false, kFontTooSlow},
        // Less than the program's own binary needs to start.
        LimitCase{"no_memory", {60.0, 60.0, std::size_t{1} << 20}, false, kFontTooLarge}),
    [](const auto& info) { return info.param.name; });

TEST(FontProofTest, TheHelperGivesTheReasonOfTheFaceItRefuses) {
  const std::vector<std::uint8_t> not_a_font(4096, 'Z');
  // Bytes that are not a font are refused with kFontUnreadable rather than passing or failing
  // silently.
  const FontProof::Verdict verdict = start_font_proof(not_a_font, screens::prove_bold_font)->wait({});
  EXPECT_FALSE(verdict.proven);
  EXPECT_EQ(verdict.reason.value_or("none"), kFontUnreadable);
}

TEST(FontProofTest, GivingUpKillsTheHelperAndJudgesNothing) {
  // Every character a glyph of a million components: far more than the limits allow.
  const testing::Bytes bomb = testing::composite_bomb(testing::system_bold_font(), 100'000);
  // With an hour of each kind of time and 8 GiB, no limit stops the helper first, so only giving
  // up can end it.
  auto proof = start_font_proof(bomb, screens::prove_bold_font, {3600.0, 3600.0, std::size_t{8} << 30});
  int asked = 0;
  // wait keeps calling the callback while it waits. Returning true on the third call gives up, and
  // the verdict then carries no reason.
  const FontProof::Verdict verdict = proof->wait([&] { return ++asked > 2; });
  EXPECT_GT(asked, 2);
  EXPECT_FALSE(verdict.proven);
  EXPECT_FALSE(verdict.reason.has_value());
  // A count of zero, with zombies included, means the helper was both killed and reaped before
  // wait returned.
  EXPECT_EQ(helpers_left(), 0);
}

TEST(FontProofTest, DroppingAProofUnderWayEndsItsHelper) {
  const testing::Bytes bomb = testing::composite_bomb(testing::system_bold_font(), 100'000);
  auto proof = start_font_proof(bomb, screens::prove_bold_font, {3600.0, 3600.0, std::size_t{8} << 30});
  EXPECT_EQ(helpers_left(), 1);
  // Destroying the FontProof must end and reap its helper before reset returns.
  proof.reset();
  EXPECT_EQ(helpers_left(), 0);
}

}  // namespace
}  // namespace quorvane::platform
