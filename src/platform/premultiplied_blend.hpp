// A draw-list callback that makes the GL backend blend premultiplied colours, for images kept
// with premultiplied alpha (the trophy). ImDrawCallback_ResetRenderState switches back.
#pragma once

#include <imgui.h>

namespace quorvane::platform {

void premultiplied_blend(const ImDrawList* list, const ImDrawCmd* command);

}  // namespace quorvane::platform
