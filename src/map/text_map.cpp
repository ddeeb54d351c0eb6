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
// ties to even. The magnitude is m * 2^-shift with a 24-bit m and a shift of at least 7
// (m >= 2^23 for a normal value below 2^17), so m * 10^7 < 2^48 is exact and the scaling is
// an exact division by a power of two: the remainder decides the rounding, with no
// intermediate rounding that could move a value across a tie.
std::uint64_t magnitude_in_units(std::uint32_t magnitude_bits) {
  const std::uint32_t biased_exponent = magnitude_bits >> 23;
  const std::uint32_t fraction = magnitude_bits & 0x7f'ffff;
  const std::uint64_t significand = biased_exponent == 0 ? fraction : (fraction | 0x80'0000);
  const std::uint32_t shift = 150 - (biased_exponent == 0 ? 1 : biased_exponent);
  // Below 2^-16 the value is less than half a unit.
  if (shift >= 64) return 0;
  const std::uint64_t scaled = significand * units_per_one;
  std::uint64_t units = scaled >> shift;
  const std::uint64_t remainder = scaled & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  if (remainder > half || (remainder == half && (units & 1) != 0)) ++units;
  return units;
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
  const std::uint64_t units = magnitude_in_units(magnitude_bits);
  // A negative value that rounds to zero (including -0) is written as a plain zero.
  const bool signed_text = negative && units != 0;
  if (units >= (signed_text ? signed_unit_limit : unsigned_unit_limit)) {
    copy_field(asterisks, out13);
    return;
  }

  std::uint32_t whole = static_cast<std::uint32_t>(units / units_per_one);
  std::uint32_t fraction = static_cast<std::uint32_t>(units - whole * units_per_one);
  std::memset(out13, ' ', field_width);
  // The last six decimals two at a time, which halves the chain of dependent divisions; the
  // first decimal alone.
  for (std::size_t place = field_width - 2; place > point_place + 1; place -= 2) {
    std::memcpy(out13 + place, digit_pairs + 2 * (fraction % 100), 2);
    fraction /= 100;
  }
  out13[point_place + 1] = static_cast<char>('0' + fraction);
  out13[point_place] = '.';
  // At least one digit before the point; the limits above leave room for the sign.
  std::size_t place = point_place;
  do {
    out13[--place] = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  if (signed_text) out13[place - 1] = '-';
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
