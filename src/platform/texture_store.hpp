// Named GPU textures behind an interface, so that frames can run against a fake store in tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/image.hpp"

namespace quorvane::platform {

enum class TextureFilter : std::uint8_t { Nearest, Linear };

// One texture; freed by `release` when the last handle to it goes away.
struct TextureEntry {
  std::string name;
  std::uintptr_t id = 0;  // what the GUI draws with (an ImTextureID)
  std::size_t width = 0;
  std::size_t height = 0;
  TextureFilter filter = TextureFilter::Nearest;
  std::function<void(TextureEntry&)> release;
  TextureEntry() = default;
  TextureEntry(const TextureEntry&) = delete;
  TextureEntry& operator=(const TextureEntry&) = delete;
  ~TextureEntry() {
    if (release) release(*this);
  }
};

// Reference-counted handle: copies share the texture, the last copy frees it.
class TextureHandle {
 public:
  TextureHandle() = default;
  explicit TextureHandle(std::shared_ptr<TextureEntry> entry) : entry_(std::move(entry)) {}
  std::uintptr_t id() const { return entry_ ? entry_->id : 0; }
  std::size_t width() const { return entry_ ? entry_->width : 0; }
  std::size_t height() const { return entry_ ? entry_->height : 0; }
  const std::string& name() const;
  long use_count() const { return entry_.use_count(); }
  TextureEntry* entry() const { return entry_.get(); }
  explicit operator bool() const { return entry_ != nullptr; }

 private:
  std::shared_ptr<TextureEntry> entry_;
};

// Edges are always clamped and no mipmaps are made; only the filter varies.
class TextureStore {
 public:
  virtual ~TextureStore() = default;
  virtual TextureHandle create(const std::string& name, ImageView image, TextureFilter filter) = 0;
  // Replaces the whole image; the texture takes the image's size.
  virtual void replace(const TextureHandle& texture, ImageView image) = 0;
  // Writes `image` into the texture with its top-left pixel at (x, y).
  virtual void update(const TextureHandle& texture, std::size_t x, std::size_t y, ImageView image) = 0;
};

}  // namespace quorvane::platform
