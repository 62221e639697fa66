// The files compiled into the program.
#pragma once

#include <cstdint>
#include <span>

namespace quorvane::engine {

enum class Asset : std::uint8_t { Icon, Trophy, WallBounce, PaddleHit, Miss, LevelUp, UiFont };

std::span<const std::uint8_t> asset_bytes(Asset asset);

}  // namespace quorvane::engine
