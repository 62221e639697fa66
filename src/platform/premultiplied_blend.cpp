/*
 * Sets GL blending to (one, one minus source alpha), the premultiplied-alpha blend.
 */
#include "platform/premultiplied_blend.hpp"

#include <SDL_opengl.h>

namespace quorvane::platform {

void premultiplied_blend(const ImDrawList*, const ImDrawCmd*) { glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); }

}  // namespace quorvane::platform
