// RGBA images as plain pixel buffers, and decoding of the embedded PNG and ICO data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace quorvane::platform {

// Row-major pixels of four bytes R, G, B, A each (premultiplied where the caller says so).
struct RgbaImage {
  std::vector<std::uint8_t> pixels;  // width * height * 4 bytes
  std::size_t width = 0;
  std::size_t height = 0;
};

// A read-only window on rows of RGBA pixels; row_stride counts pixels, so a sub-rectangle of a
// larger image can be handed over without copying it.
struct ImageView {
  const std::uint8_t* pixels = nullptr;  // first pixel of the first row
  std::size_t width = 0;
  std::size_t height = 0;
  std::size_t row_stride = 0;  // pixels from one row to the next
};

inline ImageView view_of(const RgbaImage& image) {
  return ImageView{image.pixels.data(), image.width, image.height, image.width};
}

struct DecodeError {
  std::string message;
};

// Decodes PNG data (recognised by its content) to 8-bit straight RGBA.
std::variant<RgbaImage, DecodeError> decode_png(std::span<const std::uint8_t> bytes);

// Decodes an ICO file whose entries are PNG images; takes the largest entry not wider than
// max_side (the smallest entry when all are wider).
std::variant<RgbaImage, DecodeError> decode_icon(std::span<const std::uint8_t> bytes, std::uint32_t max_side = 256);

// Straight (unmultiplied) alpha to premultiplied: alpha 255 keeps the colour, alpha 0 becomes
// transparent black.
RgbaImage premultiply(RgbaImage image);

}  // namespace quorvane::platform
