// Whether bytes read from a font file hold a TrueType face the GUI can build glyphs from.
#pragma once

#include <cstdint>
#include <span>

namespace quorvane::platform {

bool is_usable_font(std::span<const std::uint8_t> bytes);

}  // namespace quorvane::platform
