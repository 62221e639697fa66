/*
 * Decodes PNG data to 8-bit RGBA with stb_image, built here for PNG alone and reading only from
 * memory. decode_icon reads an ICO directory, picks one entry by its side and hands that entry's
 * bytes to decode_png, so only PNG-encoded entries decode. premultiply then turns straight alpha
 * into premultiplied alpha in place on the returned buffer.
 */
#include "platform/image.hpp"

#include <climits>
#include <cstring>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace quorvane::platform {

namespace {

// Little-endian unsigned value of `width` bytes starting at `at`, for example bytes 0x10 0x02 give
// 0x0210 = 528. There is no bounds check, so the caller must have checked the length.
std::uint32_t read_le(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
  return value;
}

}  // namespace

std::variant<RgbaImage, DecodeError> decode_png(std::span<const std::uint8_t> bytes) {
  // stb_image takes the length as an int, so longer input is refused here along with empty input.
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return DecodeError{"données vides"};
  int width = 0;
  int height = 0;
  int channels = 0;
  stbi_uc* pixels =
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
  if (pixels == nullptr) return DecodeError{stbi_failure_reason() ? stbi_failure_reason() : "image illisible"};
  RgbaImage image;
  image.width = static_cast<std::size_t>(width);
  image.height = static_cast<std::size_t>(height);
  // The stb buffer is copied into the vector and then freed, so the image owns its pixels.
  image.pixels.assign(pixels, pixels + image.width * image.height * 4);
  stbi_image_free(pixels);
  return image;
}

std::variant<RgbaImage, DecodeError> decode_icon(std::span<const std::uint8_t> bytes, std::uint32_t max_side) {
  // The six-byte header holds a reserved 0, a type of 1 and then the entry count. Each entry that
  // follows is 16 bytes.
  if (bytes.size() < 6 || read_le(bytes, 0, 2) != 0 || read_le(bytes, 2, 2) != 1) {
    return DecodeError{"en-tête d'icône invalide"};
  }
  const std::size_t count = read_le(bytes, 4, 2);
  // For example, 3 entries need at least 6 + 48 = 54 bytes.
  if (count == 0 || bytes.size() < 6 + count * 16) return DecodeError{"répertoire d'icône tronqué"};
  std::size_t best = 0;
  std::uint32_t best_side = 0;
  std::size_t smallest = 0;
  std::uint32_t smallest_side = UINT32_MAX;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = 6 + i * 16;
    const std::uint32_t side = bytes[entry] == 0 ? 256 : bytes[entry];  // 0 stands for 256
    // Keeps the largest side not above max_side; on a tie the earlier entry stays.
    if (side <= max_side && side > best_side) {
      best_side = side;
      best = i;
    }
    if (side < smallest_side) {
      smallest_side = side;
      smallest = i;
    }
  }
  // A side is never 0 after the mapping, so best_side 0 means no entry fitted, for example when
  // max_side is 0. The smallest entry is used instead.
  if (best_side == 0) best = smallest;
  const std::size_t entry = 6 + best * 16;
  const std::size_t size = read_le(bytes, entry + 8, 4);
  const std::size_t offset = read_le(bytes, entry + 12, 4);
  // Written so that nothing can overflow: in a 1000-byte file, offset 900 with size 200 fails
  // because 200 > 100.
  if (offset > bytes.size() || size > bytes.size() - offset) return DecodeError{"image d'icône hors du fichier"};
  return decode_png(bytes.subspan(offset, size));
}

// Each colour becomes round(c * a / 255). For example, c 200 with a 128 gives (25600 + 127) / 255
// = 100, and alpha 0 gives 0.
RgbaImage premultiply(RgbaImage image) {
  std::uint8_t* p = image.pixels.data();
  const std::size_t count = image.width * image.height;
  for (std::size_t i = 0; i < count; ++i, p += 4) {
    const unsigned a = p[3];
    if (a == 255) continue;
    for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>((p[c] * a + 127) / 255);
  }
  return image;
}

}  // namespace quorvane::platform
