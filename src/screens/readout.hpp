// Signed readouts: the bounds of the range editors and the values of the play-screen line.
#pragma once

#include <string>

namespace quorvane::screens {

// Sign always, one decimal, correctly rounded ("+20.0", "-0.5"). Zero, also a negative zero,
// reads "+0.0"; a negative value that only rounds to zero keeps its sign ("-0.0").
std::string format_signed(float value);

}  // namespace quorvane::screens
