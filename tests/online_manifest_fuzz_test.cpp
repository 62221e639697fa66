// Seeded random inputs for the version reader and the manifest reader, each checked against a
// plainer model of the rules. Anything these turn up is kept as a fixed case in
// online_update_check_test.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "online/update_check.hpp"

namespace quorvane::online {
namespace {

using Random = std::mt19937;

// Draws uniformly from 0 to count - 1, so count must be at least one; every caller here passes a
// literal or a size plus one.
std::size_t pick(Random& random, std::size_t count) {
  return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
}

// The array's length N is deduced from the reference, so only built-in arrays can be passed, and
// each item is equally likely.
template <typename T, std::size_t N>
const T& pick_from(Random& random, const T (&items)[N]) {
  return items[pick(random, N)];
}

// ASCII white space plus several Unicode space characters written as UTF-8; the version reader is
// expected to skip any of them around a piece.
const char* const kWhiteSpace[] = {" ", "\t", "\n", "\r", "\u00a0", "\u2003", "\u3000", "\u2029", "\u0085"};

// Zero to two white space items, so the result is often empty.
std::string some_white_space(Random& random) {
  std::string out;
  for (std::size_t n = pick(random, 3); n > 0; --n) out += pick_from(random, kWhiteSpace);
  return out;
}

TEST(ManifestFuzz, VersionsWrittenAnyAllowedWayReadBack) {
  Random random(20260924);
  std::uniform_int_distribution<std::uint32_t> any_number;
  for (int round = 0; round < 20000; ++round) {
    // Shifting right by 0 to 31 bits spreads the numbers over every magnitude: a shift of 31
    // leaves only 0 or 1, so zero pieces come up often enough to exercise the shortened forms
    // below.
    const std::uint32_t numbers[3] = {any_number(random) >> pick(random, 32),
                                      any_number(random) >> pick(random, 32),
                                      any_number(random) >> pick(random, 32)};
    // Trailing zero pieces may be left out; pieces after the third may hold anything.
    std::size_t written = 3;
    // A zero third piece is dropped half the time, and a zero second piece is dropped with it only
    // when the third already is, so "7" stands for 7.0.0.
    if (numbers[2] == 0 && pick(random, 2)) written = numbers[1] == 0 && pick(random, 2) ? 1 : 2;
    std::string text = some_white_space(random);
    for (std::size_t i = 0; i < written; ++i) {
      if (i > 0) text += '.';
      text += some_white_space(random);
      // An optional plus and up to two leading zeros before the digits, each of which the reader
      // must ignore.
      if (pick(random, 4) == 0) text += '+';
      text += std::string(pick(random, 3), '0');
      text += std::to_string(numbers[i]);
      text += some_white_space(random);
    }
    // Only after all three pieces: either a fourth piece that is no number or an empty one after a
    // final point; the expected version is unaffected.
    if (written == 3 && pick(random, 4) == 0) text += pick(random, 2) ? ".x-y" : ".";
    text += some_white_space(random);
    // Left-out pieces read as zero.
    const Version expected{numbers[0], written > 1 ? numbers[1] : 0, written > 2 ? numbers[2] : 0};
    ASSERT_EQ(parse_version(text), expected) << ::testing::PrintToString(text);
  }
}

// The piece rule as a regular expression, over an alphabet with ASCII white space only.
std::optional<Version> model_parse_version(const std::string& text) {
  // One piece: optional ASCII white space, an optional plus, at least one digit, optional white
  // space.
  static const std::regex piece_rule("^[ \t\n\r]*\\+?([0-9]+)[ \t\n\r]*$");
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t point = text.find('.', start);
    // When no point is left, point - start overflows past the text's end and substr takes the
    // rest; empty pieces are kept, so "1..0" gives "1", "", "0" and the empty middle then fails
    // the rule.
    pieces.push_back(text.substr(start, point - start));
    if (point == std::string::npos) break;
    start = point + 1;
  }
  while (pieces.size() < 3) pieces.push_back("0");
  std::uint32_t parts[3];
  for (int i = 0; i < 3; ++i) {
    std::smatch match;
    if (!std::regex_match(pieces[i], match, piece_rule)) return std::nullopt;
    const std::string digits = match[1].str();
    const std::size_t first = digits.find_first_not_of('0');
    // Leading zeros are stripped first so that "0004294967295" still fits; more than ten
    // significant digits is refused before stoull can overflow, and 4294967295 is the largest
    // 32-bit value.
    const std::string significant = first == std::string::npos ? "0" : digits.substr(first);
    if (significant.size() > 10 || std::stoull(significant) > 4294967295ull) return std::nullopt;
    parts[i] = static_cast<std::uint32_t>(std::stoull(significant));
  }
  return Version{parts[0], parts[1], parts[2]};
}

TEST(ManifestFuzz, RandomVersionTextsFollowThePieceRule) {
  Random random(18);
  // The point appears twice to make it twice as likely as any other character; texts run from 0 to
  // 15 characters.
  const char alphabet[] = {'0', '1', '4', '9', '.', '.', '+', '-', ' ', '\t', 'x', 'e'};
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (std::size_t n = pick(random, 16); n > 0; --n) text += pick_from(random, alphabet);
    ASSERT_EQ(parse_version(text), model_parse_version(text)) << ::testing::PrintToString(text);
  }
}

// A manifest member as the generator wrote it, and what it means to the check.
struct MemberModel {
  std::string json;
  std::optional<UpdateInfo> update;  // set when the member is a usable entry with a newer version
};

struct VersionSample {
  const char* text;
  bool newer;
};

// Entries marked newer must be reported by the check; the rest are either not newer or not valid
// versions, such as "4294967296", one past the 32-bit range.
const VersionSample kVersions[] = {
    {"0.19.0", true},   {"0.18.1", true},  {"1", true},           {" 0.19.0 ", true}, {"4294967295", true},
    {"0.18", false},    {"0.18.0", false}, {"0.18.0.9", false},   {"0.17.99", false}, {"0.19.0-beta", false},
    {"V0.19.0", false}, {"", false},       {"4294967296", false}, {"1..0", false}};

std::string quoted(const std::string& text) {
  // Dumping a JSON string gives a quoted literal with any needed escapes.
  return nlohmann::json(text).dump();
}

MemberModel random_entry(Random& random) {
  const VersionSample& version = pick_from(random, kVersions);
  const std::string url = pick(random, 2) ? "https://dl.test/" + std::to_string(pick(random, 100)) : "";
  // Cases 0 to 4 are shapes the check must ignore (no version, a numeric version, a bare string,
  // an array, a wrongly cased key); the remaining three of eight are proper objects, usable only
  // with a newer version, even when the url is empty.
  switch (pick(random, 8)) {
    case 0:
      return {"{\"url\":" + quoted(url) + "}", std::nullopt};
    case 1:
      return {"{\"version\":19,\"url\":" + quoted(url) + "}", std::nullopt};
    case 2:
      return {quoted(version.text), std::nullopt};
    case 3:
      return {"[" + quoted(version.text) + "," + quoted(url) + "]", std::nullopt};
    case 4:
      return {"{\"Version\":" + quoted(version.text) + ",\"url\":" + quoted(url) + "}", std::nullopt};
    default: {
      const bool url_first = pick(random, 2);
      // A nested "version" inside notes must not be taken for the entry's own.
      const std::string extra = pick(random, 2) ? ",\"notes\":[1,{\"version\":\"9\"}]" : "";
      const std::string body =
          url_first ? "\"url\":" + quoted(url) + extra + ",\"version\":" + quoted(version.text)
                    : "\"version\":" + quoted(version.text) + extra + ",\"url\":" + quoted(url);
      std::optional<UpdateInfo> update;
      if (version.newer) update = UpdateInfo{version.text, url};
      return {"{" + body + "}", update};
    }
  }
}

bool matches_product_key(const std::string& name) {
  if (name.size() != 8) return false;
  for (std::size_t i = 0; i < 8; ++i) {
    const char c = name[i];
    // Folding adds 32 only to A to Z, so non-ASCII bytes never match, and the 9-byte
    // "QUORVAN\xc3\x89" already fails on length.
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    if (lower != "quorvane"[i]) return false;
  }
  return true;
}

TEST(ManifestFuzz, GeneratedManifestsGiveTheModelsVerdict) {
  Random random(3101);
  const char* const names[] = {"quorvane", "Quorvane", "QUORVANE", "qUORVANe",        "quorvane ", "quorvan",
                               "quorvanf", "a",        "zz",       "QUORVAN\xc3\x89", "~"};
  for (int round = 0; round < 5000; ++round) {
    std::map<std::string, MemberModel> members;  // byte order of names, later duplicates replace
    std::string text = "{";
    const std::size_t count = pick(random, 5);
    for (std::size_t i = 0; i < count; ++i) {
      const std::string name = pick_from(random, names);
      const MemberModel value = random_entry(random);
      members[name] = value;
      if (i > 0) text += ",";
      text += pick(random, 2) ? " \n" : "";
      text += quoted(name) + ":" + value.json;
    }
    text += "}";
    if (pick(random, 3) == 0) text += "\r\n";

    ManifestVerdict expected = NoUpdate{};
    // Only the first matching name in byte order decides: uppercase sorts first, so with
    // "QUORVANE" holding a bad entry and "quorvane" a good one the verdict stays NoUpdate.
    for (const auto& [name, member] : members) {
      if (!matches_product_key(name)) continue;
      if (member.update) expected = *member.update;
      break;
    }
    ASSERT_EQ(read_manifest(text), expected) << text;
  }
}

// A scalar counts 0 and each array or object adds one, so "[[]]" has depth 2 and "[]" depth 1.
std::size_t nesting_depth(const nlohmann::json& value) {
  std::size_t deepest = 0;
  if (value.is_structured()) {
    for (const nlohmann::json& child : value) deepest = std::max(deepest, nesting_depth(child));
    return deepest + 1;
  }
  return 0;
}

// Unreadable exactly when nlohmann refuses the text or one of our own rules does, and always
// with the line and column of the fault.
TEST(ManifestFuzz, MutatedManifestsAreUnreadableExactlyWhenTheyBreakTheRules) {
  Random random(128);
  const std::string seeds[] = {
      R"({"quorvane":{"version":"0.19.0","url":"https://dl.test/q"}})",
      R"({"Quorvane":{"version":" 0.18.1 ","url":""},"zz":[1,2.5e3,true,null,"\u00e9\\"]})",
      "{\"z\":" + std::string(126, '[') + std::string(126, ']') + "}",
      std::string(127, '[') + std::string(127, ']'),
  };
  const std::string insertions[] = {
      "\xEF\xBB\xBF",       "[",  "]",     "{", "}",        "\"",   "\\",  ",", ":", " ", "\n", "\r",
      std::string(1, '\0'), "\f", "1e999", "x", "\xC3\xA9", "[[[[", "]]]]"};
  for (int round = 0; round < 6000; ++round) {
    std::string text = pick_from(random, seeds);
    for (std::size_t edits = 1 + pick(random, 3); edits > 0; --edits) {
      // Positions run up to the text's end inclusive, so an insertion may append; erasing or
      // overwriting at the end does nothing.
      const std::size_t at = pick(random, text.size() + 1);
      switch (pick(random, 4)) {
        case 3:  // one level more around the whole, which keeps a valid text valid
          text = pick(random, 2) ? "[" + text + "]" : "{\"w\":" + text + "}";
          break;
        case 0:
          text.insert(at, pick_from(random, insertions));
          break;
        case 1:
          if (at < text.size()) text.erase(at, 1 + pick(random, 3));
          break;
        default:
          if (at < text.size()) text[at] = static_cast<char>(pick(random, 256));
          break;
      }
    }
    // On top of JSON syntax, the model refuses a leading byte order mark and any NUL byte anywhere
    // in the text.
    bool readable = !text.starts_with("\xEF\xBB\xBF") && text.find('\0') == std::string::npos &&
                    nlohmann::json::accept(text);
    if (readable) {
      try {
        // Depth 128 or more is unreadable, matching the seeds that sit at 127.
        readable = nesting_depth(nlohmann::json::parse(text)) < 128;
      } catch (const nlohmann::json::exception&) {
        readable = false;  // accepted by the syntax, refused as a value (a number out of range)
      }
    }
    ManifestVerdict verdict;
    // The reader must turn every input into a verdict rather than throwing.
    ASSERT_NO_THROW(verdict = read_manifest(text)) << ::testing::PrintToString(text);
    const auto* unreadable = std::get_if<ManifestUnreadable>(&verdict);
    // A verdict other than ManifestUnreadable is expected exactly when the model found the text
    // readable.
    ASSERT_EQ(unreadable == nullptr, readable) << ::testing::PrintToString(text);
    if (unreadable) {
      ASSERT_TRUE(std::regex_search(unreadable->description, std::regex("line [0-9]+, column [0-9]+")))
          << unreadable->description;
    }
  }
}

}  // namespace
}  // namespace quorvane::online
