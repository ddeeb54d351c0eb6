#include "map/text_map.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace cavmap {
namespace {

constexpr std::size_t field_width = 13;
constexpr std::size_t decimals = 7;
constexpr std::size_t point_place = field_width - decimals - 1;  // out[5] holds the point

constexpr std::uint64_t units_per_one = 10'000'000;  // one unit is 1e-7, the last digit

// With 7 decimals, 13 characters hold five digits before the point, or four and a sign.
constexpr std::uint64_t unsigned_unit_limit = 100'000 * units_per_one;
constexpr std::uint64_t signed_unit_limit = 10'000 * units_per_one;

constexpr std::uint32_t sign_bit = 0x8000'0000;
constexpr std::uint32_t infinity_bits = 0x7f80'0000;
// No float of this magnitude or more fits, whatever its sign; below it the exact scaling in
// units cannot overflow 64 bits.
constexpr std::uint32_t first_unfit_bits = std::bit_cast<std::uint32_t>(100000.0f);

constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
constexpr char asterisks[] = "*************";
constexpr char positive_infinity[] = "     Infinity";
constexpr char negative_infinity[] = "    -Infinity";
constexpr char not_a_number[] = "          NaN";
static_assert(sizeof asterisks == field_width + 1 && sizeof positive_infinity == field_width + 1 &&
              sizeof negative_infinity == field_width + 1 &&
              sizeof not_a_number == field_width + 1);

// The magnitude of a finite float below 100000, in units of 1e-7, rounded to nearest with
// ties to even. The product with 10^7 is exact in double precision: a float's significand
// has 24 bits and 10^7 = 2^7 * 78125 adds 17 more, well within the 53 of a double, and the
// exponent stays far inside the double range even for subnormal floats. Adding and taking
// away 2^52 then rounds that exact product to an integer once, to nearest with ties to even
// (the rounding mode the program never changes), so no value can cross a tie. Products stay
// below 10^12 < 2^52, where the trick holds.
std::uint64_t magnitude_in_units(float magnitude) {
  constexpr double integer_rounding = 4503599627370496.0;  // 2^52
  const double scaled = static_cast<double>(magnitude) * 1e7;
  const double rounded = (scaled + integer_rounding) - integer_rounding;
  return static_cast<std::uint64_t>(rounded);
}

void copy_field(const char (&text)[field_width + 1], char* out) {
  std::memcpy(out, text, field_width);
}

}  // namespace

void format_fixed_field(float value, char* out13) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = (bits & sign_bit) != 0;
  const std::uint32_t magnitude_bits = bits & ~sign_bit;
  if (magnitude_bits >= infinity_bits) {
    copy_field(magnitude_bits > infinity_bits ? not_a_number
               : negative                     ? negative_infinity
                                              : positive_infinity,
               out13);
    return;
  }
  if (magnitude_bits >= first_unfit_bits) {
    copy_field(asterisks, out13);
    return;
  }
  const std::uint64_t units = magnitude_in_units(std::bit_cast<float>(magnitude_bits));
  // A negative value that rounds to zero (including -0) is written as a plain zero.
  const bool signed_text = negative && units != 0;
  if (units >= (signed_text ? signed_unit_limit : unsigned_unit_limit)) {
    copy_field(asterisks, out13);
    return;
  }

  // The point and seven decimals; the digit pairs come from independent divisions by
  // constants, so there is no long chain of dependent divisions.
  const auto whole = static_cast<std::uint32_t>(units / units_per_one);
  const auto fraction = static_cast<std::uint32_t>(units - whole * units_per_one);
  const std::uint32_t high_decimals = fraction / 10000;  // the first three decimals
  const std::uint32_t low_decimals = fraction % 10000;   // the last four
  out13[point_place] = '.';
  out13[point_place + 1] = static_cast<char>('0' + high_decimals / 100);
  std::memcpy(out13 + point_place + 2, digit_pairs + 2 * (high_decimals % 100), 2);
  std::memcpy(out13 + point_place + 4, digit_pairs + 2 * (low_decimals / 100), 2);
  std::memcpy(out13 + point_place + 6, digit_pairs + 2 * (low_decimals % 100), 2);

  // The digits before the point, right-justified, with the sign before the first; the
  // limits above leave room for it. A field value is normally below 10 in magnitude, so
  // that case is written with fixed-size stores alone.
  if (whole < 10) {
    std::memcpy(out13, "    ", point_place - 1);
    out13[point_place - 1] = static_cast<char>('0' + whole);
    if (signed_text) out13[point_place - 2] = '-';
    return;
  }
  out13[0] = static_cast<char>('0' + whole / 10000);
  std::memcpy(out13 + 1, digit_pairs + 2 * (whole / 100 % 100), 2);
  std::memcpy(out13 + 3, digit_pairs + 2 * (whole % 100), 2);
  const std::size_t whole_digits = whole >= 10000 ? 5 : whole >= 1000 ? 4 : whole >= 100 ? 3 : 2;
  const std::size_t first_digit = point_place - whole_digits;
  std::memset(out13, ' ', first_digit);
  if (signed_text) out13[first_digit - 1] = '-';
}

void format_text_map_line(const MapRecord& record, char* out85) {
  const float components[] = {record.EX, record.EY, record.EZ, record.BX, record.BY, record.BZ};
  char* field = out85;
  for (const float component : components) {
    *field = ' ';
    format_fixed_field(component, field + 1);
    field += field_width + 1;
  }
  *field = '\n';
}

}  // namespace cavmap
