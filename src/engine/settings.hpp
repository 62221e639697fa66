// The practitioner's choices, at the compiled-in defaults whenever the app is built.
#pragma once

#include <cstdint>

namespace quorvane::engine {

struct Settings {
  float horizontal_min = -10.0f;  // Δ, negative = divergence
  float horizontal_max = 20.0f;   // Δ, positive = convergence
  float horizontal_speed = 2.0f;  // Δ/s
  float vertical_min = -1.0f;     // Δ
  float vertical_max = 1.0f;      // Δ
  float vertical_speed = 0.5f;    // Δ/s
  float rotation_min = -0.5f;     // degrees
  float rotation_max = 0.5f;      // degrees
  float rotation_speed = 0.5f;    // degrees/s
  float screen_ppi = 96.0f;       // pixels per inch
  float square_size = 400.0f;     // points (labelled px)
  float dot_density = 4.0f;       // factor
  float ball_dot_density = 4.0f;  // factor
  float ball_relief = 1.0f;       // Δ
  float ball_size = 1.0f;         // factor on the base ball radius
  float ball_speed = 0.5f;        // squares per second
  float paddle_width = 1.0f;      // factor on the base paddle width
  float paddle_speed = 0.42f;     // squares per second
  float paddle_relief = 1.0f;     // Δ
  bool opposite_rotation = false;
  bool cyan_on_right_eye = true;
  bool sound_on = true;
};

// Which screen the window shows.
enum class Screen : std::uint8_t { Menu, About, Playing };

}  // namespace quorvane::engine
