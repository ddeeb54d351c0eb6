/*
 * Renders doubles as report text through a printf format the caller supplies. Values that are not
 * finite bypass snprintf and are spelled and padded by hand, so their look does not depend on the
 * C library.
 */
#include "check/numerics/text_format.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace cavmap {

std::string format_number(const char* format, double value) {
  char text[128];
  if (std::isfinite(value)) {
    std::snprintf(text, sizeof text, format, value);
    return text;
  }
  // The flags and width of the format, without its precision and conversion letter.
  std::string word = std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
  const bool plus = std::strchr(format, '+') != nullptr;
  if (plus && word[0] != '-') word = std::string("+").append(word);
  int width = 0;
  // The flags and the width end at the dot or at the conversion letter: "%16.7g" gives 16, so
  // "nan" gets 13 spaces in front of it.
  for (const char* c = format + 1; *c != '\0' && *c != '.'; ++c) {
    if (*c >= '0' && *c <= '9') width = width * 10 + (*c - '0');
    if (*c >= 'a' && *c <= 'z') break;
  }
  if (static_cast<int>(word.size()) < width) {
    word = std::string(static_cast<std::size_t>(width) - word.size(), ' ') + word;
  }
  return word;
}

std::string place_text(double s_cm, double z_cm, int digits) {
  const char format[] = {'%', '.', static_cast<char>('0' + digits), 'g', '\0'};
  if (std::fabs(s_cm) < 1e-6) s_cm = 0.0;
  return "s = " + format_number(format, s_cm) + " cm (table z = " + format_number(format, z_cm) +
         " cm)";
}

}  // namespace cavmap
