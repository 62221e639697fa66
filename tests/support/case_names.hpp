// Names for parameterised cases, built from their values so that a failing case can be told
// from its name in the test report. Test names may hold only letters, digits and underscores.
#pragma once

#include <cstdio>
#include <string>

namespace quorvane::testing {

// -2.5 becomes "m2_5", 1080 stays "1080".
inline std::string number_name(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  std::string name;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == '-')
      name += 'm';
    else if (*c == '.')
      name += '_';
    else if (*c == '+')
      continue;
    else
      name += *c;
  }
  return name;
}

}  // namespace quorvane::testing
