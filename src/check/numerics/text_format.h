// Numbers in the report's text, printf style ("%.3g", "%+.3g", "%16.7g", "%.3f"), the same
// on every system: a value that is not finite is "nan", "inf" or "-inf" in the same width.
#pragma once

#include <string>

namespace cavmap {

std::string format_number(const char* format, double value);

// A place as the map's s and the table's z, each to `digits` significant digits (1 to 9),
// an s within 1e-6 cm of the first plane written as 0: "s = 3.2 cm (table z = 53.2 cm)".
std::string place_text(double s_cm, double z_cm, int digits);

}  // namespace cavmap
