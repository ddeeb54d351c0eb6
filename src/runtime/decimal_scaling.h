// The value nearest to a decimal, digits x 10^exponent, in double or single precision, rounded
// once. Both number reads of the run end here: the free-form read with at most 40 digits and
// no sticky digit, the table reader with up to 800 and a sticky digit for the rest.
#pragma once

#include <cstdint>
#include <string_view>

namespace cavmap {

// `digits` are the decimal's significant digits, the first one nonzero; an empty string is
// zero. `sticky` says that nonzero digits were dropped after them: it stands for a digit 1
// after the last one kept, which lies strictly between the same two neighbours of the kept
// decimal, so the rounding goes as for the whole number. The result is positive; beyond
// the type's range it is an infinity or a zero.
double nearest_double(std::string_view digits, bool sticky, std::int64_t exponent);
float nearest_float(std::string_view digits, bool sticky, std::int64_t exponent);

// An integer below 2^53 and a power of ten within 10^22 are both exact doubles: one
// multiplication or division of the two rounds once, to the nearest double to
// integer x 10^exponent. For |exponent| <= exact_power_of_ten only.
inline constexpr std::int64_t exact_power_of_ten = 22;
double exactly_scaled(std::int64_t integer, std::int64_t exponent);

}  // namespace cavmap
