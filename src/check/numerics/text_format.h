// Numbers in the report's text, printf style ("%.3g", "%+.3g", "%16.7g", "%.3f"), the same
// on every system: a value that is not finite is "nan", "inf" or "-inf" in the same width.
#pragma once

#include <string>

namespace cavmap {

std::string format_number(const char* format, double value);

}  // namespace cavmap
