// A texture store that keeps every texture in memory and records what was asked of it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/texture_store.hpp"

namespace quorvane::testing {

struct TextureOp {
  enum class Kind { Create, Replace, Update } kind;
  std::string name;
  std::size_t x = 0, y = 0, width = 0, height = 0;
};

class FakeTextureStore final : public platform::TextureStore {
 public:
  platform::TextureHandle create(const std::string& name, platform::ImageView image,
                                 platform::TextureFilter filter) override;
  void replace(const platform::TextureHandle& texture, platform::ImageView image) override;
  void update(const platform::TextureHandle& texture, std::size_t x, std::size_t y,
              platform::ImageView image) override;

  // The pixels of a live texture, row-major RGBA.
  const std::vector<std::uint8_t>& pixels(const platform::TextureHandle& texture) const;
  std::size_t live_count() const { return live_; }

  std::vector<TextureOp> ops;
  // Told the name of each texture as it is freed.
  std::function<void(const std::string& name)> on_free;

 private:
  struct Stored {
    std::vector<std::uint8_t> pixels;
  };
  std::vector<Stored> stored_;
  std::size_t live_ = 0;
};

}  // namespace quorvane::testing
