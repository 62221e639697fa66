/*
 * Keeps an in-memory RGBA copy of each texture and logs each create, replace and update as a
 * TextureOp, so tests can check both pixels and calls. create appends a copy to stored_ and hands
 * out a handle whose entry id is that copy's 1-based position; replace, update and pixels all find
 * the copy through that id. The handle's release callback lowers the live count and reports the
 * name to on_free. Nothing here removes a stored copy, so ids stay valid after a texture is freed.
 */
#include "support/fake_texture_store.hpp"

#include <cstring>
#include <memory>
#include <stdexcept>

namespace quorvane::testing {

namespace {

// Packs a strided view into tight rows; row_stride counts pixels, so width 2 with stride 3 copies
// 8 of every 12 source bytes.
std::vector<std::uint8_t> copy_view(platform::ImageView image) {
  std::vector<std::uint8_t> out(image.width * image.height * 4);
  for (std::size_t row = 0; row < image.height; ++row) {
    std::memcpy(out.data() + row * image.width * 4, image.pixels + row * image.row_stride * 4,
                image.width * 4);
  }
  return out;
}

}  // namespace

platform::TextureHandle FakeTextureStore::create(const std::string& name, platform::ImageView image,
                                                 platform::TextureFilter filter) {
  stored_.push_back(Stored{copy_view(image)});
  ++live_;
  auto entry = std::make_shared<platform::TextureEntry>();
  entry->name = name;
  entry->id = stored_.size();  // 1-based index into stored_
  entry->width = image.width;
  entry->height = image.height;
  entry->filter = filter;
  // The lambda captures this, so the store must outlive every handle it created.
  entry->release = [this](platform::TextureEntry& freed) {
    --live_;
    if (on_free) on_free(freed.name);
  };
  ops.push_back(TextureOp{TextureOp::Kind::Create, name, 0, 0, image.width, image.height});
  return platform::TextureHandle(std::move(entry));
}

void FakeTextureStore::replace(const platform::TextureHandle& texture, platform::ImageView image) {
  platform::TextureEntry* entry = texture.entry();
  stored_.at(entry->id - 1).pixels = copy_view(image);
  entry->width = image.width;
  entry->height = image.height;
  ops.push_back(TextureOp{TextureOp::Kind::Replace, entry->name, 0, 0, image.width, image.height});
}

void FakeTextureStore::update(const platform::TextureHandle& texture, std::size_t x, std::size_t y,
                              platform::ImageView image) {
  platform::TextureEntry* entry = texture.entry();
  // The region must fit the current size: on a 4x4 texture, x 3 with width 2 reaches 5 and throws.
  if (x + image.width > entry->width || y + image.height > entry->height) {
    throw std::out_of_range("texture update outside the texture");
  }
  std::vector<std::uint8_t>& dst = stored_.at(entry->id - 1).pixels;
  for (std::size_t row = 0; row < image.height; ++row) {
    // Destination rows are tightly packed at entry->width pixels, as create and replace stored
    // them.
    std::memcpy(dst.data() + ((y + row) * entry->width + x) * 4, image.pixels + row * image.row_stride * 4,
                image.width * 4);
  }
  ops.push_back(TextureOp{TextureOp::Kind::Update, entry->name, x, y, image.width, image.height});
}

const std::vector<std::uint8_t>& FakeTextureStore::pixels(const platform::TextureHandle& texture) const {
  return stored_.at(texture.entry()->id - 1).pixels;
}

}  // namespace quorvane::testing
