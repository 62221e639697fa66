/*
 * Uploads RGBA8 images into OpenGL textures and wraps each texture in a handle whose release
 * deletes it. create makes and configures the texture, replace reallocates its storage at a new
 * size, and update writes a sub-rectangle. Each upload sets the unpack state from the image's row
 * stride just before it and restores the row length right after, so other uploads on the context
 * see tightly packed rows again.
 */
#include "platform/gl_texture_store.hpp"

#include <SDL_opengl.h>

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

namespace quorvane::platform {

namespace {

// Rows of the view are read in place: the row length tells GL the stride of the source buffer.
void set_unpack(const ImageView& image) {
  // With four bytes per pixel, every row starts on a four-byte boundary whatever the width, so an
  // alignment of 4 always matches the source.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(image.row_stride));
}

// Only the row length goes back to GL's default of 0; the alignment stays at 4.
void reset_unpack() { glPixelStorei(GL_UNPACK_ROW_LENGTH, 0); }

}  // namespace

TextureHandle GlTextureStore::create(const std::string& name, ImageView image, TextureFilter filter) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  const GLint gl_filter = filter == TextureFilter::Linear ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, gl_filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, gl_filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  set_unpack(image);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(image.width), static_cast<GLsizei>(image.height), 0,
               GL_RGBA, GL_UNSIGNED_BYTE, image.pixels);
  reset_unpack();

  auto entry = std::make_shared<TextureEntry>();
  entry->name = name;
  entry->id = id;
  entry->width = image.width;
  entry->height = image.height;
  entry->filter = filter;
  // Deleting the texture needs the GL context that created it to be current.
  entry->release = [](TextureEntry& self) {
    GLuint gl_id = static_cast<GLuint>(self.id);
    glDeleteTextures(1, &gl_id);
  };
  return TextureHandle(std::move(entry));
}

void GlTextureStore::replace(const TextureHandle& texture, ImageView image) {
  TextureEntry* entry = texture.entry();
  // An empty handle is left as it is, and nothing is uploaded.
  if (entry == nullptr) return;
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(entry->id));
  set_unpack(image);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(image.width), static_cast<GLsizei>(image.height), 0,
               GL_RGBA, GL_UNSIGNED_BYTE, image.pixels);
  reset_unpack();
  // The entry records the new size so that it matches the storage GL now holds.
  entry->width = image.width;
  entry->height = image.height;
}

void GlTextureStore::update(const TextureHandle& texture, std::size_t x, std::size_t y, ImageView image) {
  TextureEntry* entry = texture.entry();
  // A zero-sized image or an empty handle leaves the texture as it is; the texture's size never
  // changes here.
  if (entry == nullptr || image.width == 0 || image.height == 0) return;
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(entry->id));
  set_unpack(image);
  glTexSubImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(image.width),
                  static_cast<GLsizei>(image.height), GL_RGBA, GL_UNSIGNED_BYTE, image.pixels);
  reset_unpack();
}

}  // namespace quorvane::platform
