/*
 * Checks three platform helpers against fixed tables. is_web_url must accept only well-formed http
 * and https addresses. premultiply must scale the colour channels by alpha. The icon and PNG
 * decoders must report DecodeError for bad input instead of returning an image.
 */
#include <gtest/gtest.h>

#include "platform/context.hpp"
#include "platform/image.hpp"

namespace quorvane::platform {
namespace {

TEST(WebUrlTest, OnlyHttpAndHttpsAddressesPass) {
  struct Case {
    const char* url;
    bool web;
  };
  // A scheme in capitals passes. A leading space, an inner space, a line break, an empty host, any
  // other scheme and a bare path all fail.
  const Case cases[] = {{"https://example.org/download", true},
                        {"http://example.org", true},
                        {"HTTPS://EXAMPLE.ORG", true},
                        {"", false},
                        {"https://", false},
                        {"file:///etc/passwd", false},
                        {"javascript:alert(1)", false},
                        {"mailto:a@b", false},
                        {"ftp://example.org", false},
                        {" https://example.org", false},
                        {"https://exa mple.org", false},
                        {"https://example.org/\n--flag", false},
                        {"/usr/bin/xterm", false}};
  // Streaming the url names the failing case in the gtest message.
  for (const Case& c : cases) EXPECT_EQ(is_web_url(c.url), c.web) << c.url;
}

TEST(PremultiplyTest, StraightAlphaBecomesPremultiplied) {
  // One row of three pixels in the same colour, at alpha 255, 0 and 128. Alpha 0 turns the pixel
  // to all zeros. The expected 100, 50 and 25 fit 200, 100 and 50 times 128/255 taken to whole
  // values. Alpha itself is kept.
  RgbaImage image{{200, 100, 50, 255, 200, 100, 50, 0, 200, 100, 50, 128}, 3, 1};
  const RgbaImage out = premultiply(image);
  EXPECT_EQ(out.pixels, (std::vector<std::uint8_t>{200, 100, 50, 255, 0, 0, 0, 0, 100, 50, 25, 128}));
}

TEST(IconTest, TruncatedOrForeignDataIsAnError) {
  const std::uint8_t truncated[] = {0, 0, 1, 0, 7, 0, 16, 16};
  // Each malformed input, including an empty PNG buffer, must come back as the DecodeError
  // alternative.
  EXPECT_TRUE(std::holds_alternative<DecodeError>(decode_icon(truncated)));
  std::vector<std::uint8_t> outside = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 0xff, 0, 0, 0, 22, 0, 0, 0};
  EXPECT_TRUE(std::holds_alternative<DecodeError>(decode_icon(outside)));
  EXPECT_TRUE(std::holds_alternative<DecodeError>(decode_png({})));
}

}  // namespace
}  // namespace quorvane::platform
