#include "runtime/decimal_scaling.h"

#include <cstddef>
#include <iterator>
#include <limits>
#include <string>
#include <system_error>
#include <type_traits>

#include "fill/std_fill.h"

namespace cavmap {
namespace {

static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<float>::is_iec559,
              "the conversions below rely on IEEE 754 rounding to nearest");

// Up to 15 significant digits make an integer below 2^53, and the powers of ten up to 10^22
// are exact doubles too: one multiplication or division of the two then rounds once, to
// the nearest double to digits x 10^exponent. The tables' numbers are almost all that short.
constexpr std::size_t exact_digits = 15;

bool exactly_scalable(std::string_view digits, bool sticky, std::int64_t exponent) {
  return !sticky && digits.size() <= exact_digits && exponent >= -exact_power_of_ten &&
         exponent <= exact_power_of_ten;
}

double scaled_digits(std::string_view digits, std::int64_t exponent) {
  std::int64_t integer = 0;
  for (const char digit : digits) integer = integer * 10 + (digit - '0');
  return cavmap::exactly_scaled(integer, exponent);
}

// Whether a double lies exactly halfway between two neighbouring floats: the 29 bits of
// its significand that a float lacks are a one and 28 zeros. Only for a double within the
// range of normal floats, as every exactly scaled decimal is (1e-22 to below 1e37).
bool is_float_midpoint(double value) {
  constexpr std::uint64_t lost_bits = (std::uint64_t{1} << 29) - 1;
  return (fill::bit_cast<std::uint64_t>(value) & lost_bits) == std::uint64_t{1} << 28;
}

// The value nearest to the decimal in the type T, rounded once by the library's exact
// conversion. Out of T's range it is an infinity or a zero, by the decimal's order of
// magnitude.
template <typename T>
T nearest_by_library(std::string_view digits, bool sticky, std::int64_t exponent) {
  T value = 0;
  const std::int64_t magnitude = exponent + static_cast<std::int64_t>(digits.size());
  if (magnitude > 400) {
    value = std::numeric_limits<T>::infinity();
  } else if (magnitude >= -400) {
    std::string text(digits);
    if (sticky) text.push_back('1');
    text.push_back('e');
    text.append(std::to_string(sticky ? exponent - 1 : exponent));
    const auto [end, error] = fill::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
      value = magnitude > 0 ? std::numeric_limits<T>::infinity() : T{0};
    }
  }
  return value;
}

}  // namespace

double exactly_scaled(std::int64_t integer, std::int64_t exponent) {
  static constexpr double powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  static_assert(std::size(powers_of_ten) == exact_power_of_ten + 1);
  const double value = static_cast<double>(integer);
  return exponent >= 0 ? value * powers_of_ten[exponent] : value / powers_of_ten[-exponent];
}

// Exactly scaled where that rounds once, else by the library (slow in some C libraries,
// which compute in a wider software type).
double nearest_double(std::string_view digits, bool sticky, std::int64_t exponent) {
  if (digits.empty()) return 0.0;
  if (!exactly_scalable(digits, sticky, exponent)) {
    return nearest_by_library<double>(digits, sticky, exponent);
  }
  return scaled_digits(digits, exponent);
}

float nearest_float(std::string_view digits, bool sticky, std::int64_t exponent) {
  if (digits.empty()) return 0.0f;
  if (!exactly_scalable(digits, sticky, exponent)) {
    return nearest_by_library<float>(digits, sticky, exponent);
  }
  // Rounding the nearest double to single precision rounds a second time, which gives the
  // nearest float unless the double lies on a midpoint between two floats: each midpoint
  // is a double, so a decimal on one side of it has its nearest double on that side or on
  // the midpoint itself, and only there is the way to round left open.
  const double scaled = scaled_digits(digits, exponent);
  return is_float_midpoint(scaled) ? nearest_by_library<float>(digits, sticky, exponent)
                                   : static_cast<float>(scaled);
}

}  // namespace cavmap
