/*
 * Hands out the files built into the program as read-only spans over global byte arrays. No bytes
 * are copied: each span points straight at its array, which lasts for the whole run, so callers
 * may keep it.
 */
#include "engine/assets.hpp"

#include <cstddef>

// Each asset is a pair of globals, its bytes and their count. The array is declared without a
// bound, so only the size gives its length.
extern const unsigned char quorvane_asset_icon[];
extern const std::size_t quorvane_asset_icon_size;
extern const unsigned char quorvane_asset_trophy[];
extern const std::size_t quorvane_asset_trophy_size;
extern const unsigned char quorvane_asset_sound_wall_bounce[];
extern const std::size_t quorvane_asset_sound_wall_bounce_size;
extern const unsigned char quorvane_asset_sound_paddle_hit[];
extern const std::size_t quorvane_asset_sound_paddle_hit_size;
extern const unsigned char quorvane_asset_sound_miss[];
extern const std::size_t quorvane_asset_sound_miss_size;
extern const unsigned char quorvane_asset_sound_level_up[];
extern const std::size_t quorvane_asset_sound_level_up_size;
extern const unsigned char quorvane_asset_ui_font[];
extern const std::size_t quorvane_asset_ui_font_size;

namespace quorvane::engine {

std::span<const std::uint8_t> asset_bytes(Asset asset) {
  switch (asset) {
    case Asset::Icon: return {quorvane_asset_icon, quorvane_asset_icon_size};
    case Asset::Trophy: return {quorvane_asset_trophy, quorvane_asset_trophy_size};
    case Asset::WallBounce: return {quorvane_asset_sound_wall_bounce, quorvane_asset_sound_wall_bounce_size};
    case Asset::PaddleHit: return {quorvane_asset_sound_paddle_hit, quorvane_asset_sound_paddle_hit_size};
    case Asset::Miss: return {quorvane_asset_sound_miss, quorvane_asset_sound_miss_size};
    case Asset::LevelUp: return {quorvane_asset_sound_level_up, quorvane_asset_sound_level_up_size};
    case Asset::UiFont: return {quorvane_asset_ui_font, quorvane_asset_ui_font_size};
  }
  // Reached only for a value outside the enumerators, such as an integer cast to Asset. The caller
  // then gets an empty span.
  return {};
}

}  // namespace quorvane::engine
