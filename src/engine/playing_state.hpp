// One game: clocks, level progress, dot sets, eye masks and image, ball, paddle and obstacle.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/dots.hpp"
#include "engine/levels.hpp"
#include "engine/physics.hpp"
#include "platform/geometry.hpp"
#include "platform/image.hpp"
#include "platform/texture_store.hpp"

namespace quorvane::engine {

inline constexpr float BALL_RADIUS_FRACTION = 0.08f;
inline constexpr float PADDLE_WIDTH_FRACTION = 0.28f;
inline constexpr float PADDLE_HALF_HEIGHT_FRACTION = 0.025f;
inline constexpr float PADDLE_BOTTOM_GAP = 0.045f;

struct BufferSize {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  friend bool operator==(const BufferSize&, const BufferSize&) = default;
};

// Positions are in points in the square's frame: origin at its top-left corner, y downwards.
struct PlayingState {
  std::optional<double> oscillation_started_at;
  std::optional<double> last_step_at;
  std::optional<double> last_paddle_at;
  std::optional<double> missed_at;
  std::optional<double> autostart_at;
  std::optional<platform::TextureHandle> stereogram_texture;
  LevelProgress levels;
  DotList square_dots;
  DotList ball_dots;
  std::vector<std::uint8_t> red_mask;
  std::vector<std::uint8_t> cyan_mask;
  platform::RgbaImage image{{255, 255, 255, 255}, 1, 1};  // size in points equals the pixel size
  DotList paddle_dots;
  DotList obstacle_dots;
  double oscillation_elapsed = 0.0;
  BufferSize buffer_size;
  platform::Vec2 ball_pos;
  platform::Vec2 ball_start;
  platform::Vec2 ball_vel;
  float side_px = 0.0f;
  float ball_radius_px = 0.0f;
  float ball_speed_px = 0.0f;
  float paddle_x = 0.0f;
  float paddle_y = 0.0f;
  float paddle_half_width = 0.0f;
  float paddle_half_height = 0.0f;
  float paddle_speed_px = 0.0f;
  float base_ball_speed_px = 0.0f;
  float base_ball_radius_px = 0.0f;
  float obstacle_x = 0.0f;
  std::uint32_t same_wall_hits = 0;
  bool train = false;
  bool in_play = false;
  std::optional<WallAxis> last_wall;

  // Rendering scratch kept between frames so that a frame allocates nothing: the previous
  // frame's dirty rectangle, so that what it drew is erased when the square jumps.
  struct DirtyRect {
    std::uint64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  } previous_dirty;
  // The square's dots in row order, made on the first frame (the square's dots never change during
  // a game): marking gives the same masks in any order, and rows in order keep the writes close
  // together. `square_dots_by_row_of` is the list it was made from.
  DotList square_dots_by_row;
  const Dot* square_dots_by_row_of = nullptr;
};

}  // namespace quorvane::engine
