#include "screens/readout.hpp"

#include <cstdio>

namespace quorvane::screens {

std::string format_signed(float value) {
  // -0.0f compares equal to zero and is shown as the zero it is.
  const double widened = value == 0.0f ? 0.0 : static_cast<double>(value);
  char text[64];
  std::snprintf(text, sizeof text, "%+.1f", widened);
  return text;
}

}  // namespace quorvane::screens
