// The texture store on OpenGL: RGBA8 textures, clamped edges, no mipmaps.
#pragma once

#include "platform/texture_store.hpp"

namespace quorvane::platform {

// Needs a current GL context for its whole life and for every handle it made.
class GlTextureStore final : public TextureStore {
 public:
  TextureHandle create(const std::string& name, ImageView image, TextureFilter filter) override;
  void replace(const TextureHandle& texture, ImageView image) override;
  void update(const TextureHandle& texture, std::size_t x, std::size_t y, ImageView image) override;
};

}  // namespace quorvane::platform
