#include "platform/log.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/unicode_text.hpp"

namespace quorvane::platform {
namespace {

struct VisibleCase {
  const char* name;
  // Raw bytes, which may be invalid UTF-8 or contain NUL.
  std::string text;     // as a peer may send it
  std::string visible;  // as it stands on the line
};

// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const VisibleCase& c, std::ostream* out) {
  *out << c.name;
}

// Rejects output that is not valid UTF-8, holds a C0 control or DEL, or encodes a C1 control;
// since the text is valid UTF-8, the byte after C2 is a continuation byte of at least 0x80, so the
// check `<= 0x9F` matches exactly the C1 range.
bool is_terminal_safe(const std::string& text) {
  if (!is_valid_utf8(text)) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return false;
    // U+0080 to U+009F are C2 80 to C2 9F.
    if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return false;
  }
  return true;
}

class VisibleText : public ::testing::TestWithParam<VisibleCase> {};

TEST_P(VisibleText, EscapesControlsAndBadBytesAndKeepsTheRest) {
  const VisibleCase& c = GetParam();
  const std::string got = visible_text(c.text);
  EXPECT_EQ(got, c.visible);
  EXPECT_TRUE(is_terminal_safe(got));
  // Descriptions already made visible may pass through it again on their way to the line.
  EXPECT_EQ(visible_text(got), got);
}

INSTANTIATE_TEST_SUITE_P(
    PeerTexts, VisibleText,
    ::testing::Values(
        VisibleCase{"PlainAddress", "https://dl.test/q?v=1&x=%20", "https://dl.test/q?v=1&x=%20"},
        VisibleCase{"AccentedAndOtherScripts", "été à Noël — Ωμέγα ☕ 😀", "été à Noël — Ωμέγα ☕ 😀"},
        VisibleCase{"SpacesKept", " 0.19.0 ", " 0.19.0 "},
        VisibleCase{"NoBreakSpaceFollowsTheC1Range", "0.19\u00a0.0", "0.19\u00a0.0"},
        VisibleCase{"BackslashesKept", "C:\\dl\\u001b", "C:\\dl\\u001b"},
        VisibleCase{"LineFeedAndColourEscape", "https://dl.test/q\n\x1b[31mFAUX\x1b[0m",
                    "https://dl.test/q\\u000a\\u001b[31mFAUX\\u001b[0m"},
        VisibleCase{"CarriageReturnTabAndBell", "a\rb\tc\a", "a\\u000db\\u0009c\\u0007"},
        VisibleCase{"NulByte", std::string("a\0b", 3), "a\\u0000b"},
        VisibleCase{"UnitSeparatorIsTheLastC0", "\x1f ", "\\u001f "},
        VisibleCase{"Delete", "0.19.0\x7f", "0.19.0\\u007f"},
        VisibleCase{"C1ControlSequenceIntroducer", "\u009b31mFAUX", "\\u009b31mFAUX"},
        VisibleCase{"C1RangeEnds", "\u0080\u0085\u009f", "\\u0080\\u0085\\u009f"},
        VisibleCase{"RawC1ByteIsNotUtf8",
                    "\x9b"
                    "31m",
                    "\\x9b31m"},
        VisibleCase{"Latin1Letter", "caf\xe9", "caf\\xe9"},
        VisibleCase{"SequenceCutShort", "ab\xe2\x82", "ab\\xe2\\x82"},
        VisibleCase{"OverlongEscapeIsNoEscape", "\xc0\x9b[31m", "\\xc0\\x9b[31m"},
        VisibleCase{"Surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        VisibleCase{"BeyondUnicode", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        VisibleCase{"Empty", "", ""}),
    [](const ::testing::TestParamInfo<VisibleCase>& info) { return std::string(info.param.name); });

TEST(WriteErrorLine, PeerTextStaysOnOneLine) {
  ::testing::internal::CaptureStderr();
  write_error_line("mise à jour disponible : 1 (a\nb\x1b[2J)");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "mise à jour disponible : 1 (a\\u000ab\\u001b[2J)\n");
}

}  // namespace
}  // namespace quorvane::platform
