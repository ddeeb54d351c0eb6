#include "map/text_map.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "fill/std_fill.h"
#include "map/text_map_leads.h"
#include "map/text_map_wide.h"

namespace cavmap {
namespace {

using detail::field_width;
using detail::lead_width;
using detail::leads;
using detail::point_place;
using detail::signed_leads;

constexpr std::uint64_t units_per_one = 10'000'000;  // one unit is 1e-7, the last digit
constexpr std::uint64_t units_per_lead = 10 * units_per_one;

// With 7 decimals, 13 characters hold five digits before the point, or four and a sign.
constexpr std::uint64_t unsigned_unit_limit = 100'000 * units_per_one;
constexpr std::uint64_t signed_unit_limit = 10'000 * units_per_one;

constexpr std::uint32_t sign_bit = 0x8000'0000;
constexpr std::uint32_t infinity_bits = 0x7f80'0000;
// No float of this magnitude or more fits, whatever its sign; below it the exact scaling in
// units cannot overflow 64 bits.
constexpr std::uint32_t first_unfit_bits = fill::bit_cast<std::uint32_t>(100000.0f);

constexpr char zero[] = "    0.0000000";
constexpr char asterisks[] = "*************";
constexpr char positive_infinity[] = "     Infinity";
constexpr char negative_infinity[] = "    -Infinity";
constexpr char not_a_number[] = "          NaN";
static_assert(sizeof zero == field_width + 1 && sizeof asterisks == field_width + 1 &&
              sizeof positive_infinity == field_width + 1 &&
              sizeof negative_infinity == field_width + 1 &&
              sizeof not_a_number == field_width + 1);

// The magnitude of a finite float below 100000, in units of 1e-7, rounded to nearest with
// ties to even. The product with 10^7 is exact in double precision: a float's significand
// has 24 bits and 10^7 = 2^7 * 78125 adds 17 more, well within the 53 of a double, and the
// exponent stays far inside the double range even for subnormal floats. Adding 2^52 then
// rounds that exact product to an integer once, to nearest with ties to even (the rounding
// mode the program never changes), so no value can cross a tie; the integer is then the low
// bits of the sum's significand. Products stay below 10^12 < 2^52, where this holds.
std::uint64_t magnitude_in_units(float magnitude) {
  constexpr double integer_rounding = 4503599627370496.0;  // 2^52
  const double scaled = static_cast<double>(magnitude) * 1e7;
  return fill::bit_cast<std::uint64_t>(scaled + integer_rounding) -
         fill::bit_cast<std::uint64_t>(integer_rounding);
}

// The eight decimal digits of n < 10^8 as ASCII, in reading order when the word is stored
// in memory. The halves, quarters and digits are split by multiplications that work on all
// lanes of the word at once: x * 10486 >> 20 is x / 100 for x < 10^4, and x * 103 >> 10 is
// x / 10 for x < 100, and no lane's product reaches the next lane.
std::uint64_t eight_digits(std::uint32_t n) {
  const std::uint64_t halves = (n / 10000) | (std::uint64_t{n % 10000} << 32);
  const std::uint64_t upper_pairs = ((halves * 10486) >> 20) & 0x0000'007f'0000'007f;
  const std::uint64_t pairs = ((halves - upper_pairs * 100) << 16) | upper_pairs;
  const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000f'000f'000f'000f;
  // The first digit in the lowest byte, which a little-endian machine stores first.
  const std::uint64_t digits = ((pairs - tens * 10) << 8) | tens;
  const std::uint64_t text = digits + 0x3030'3030'3030'3030;
  if constexpr (std::endian::native == std::endian::big) return __builtin_bswap64(text);
  return text;
}

void copy_field(const char (&text)[field_width + 1], char* out) {
  std::memcpy(out, text, field_width);
}

}  // namespace

void format_fixed_field(float value, char* out13) {
  const std::uint32_t bits = fill::bit_cast<std::uint32_t>(value);
  const bool negative = (bits & sign_bit) != 0;
  const std::uint32_t magnitude_bits = bits & ~sign_bit;
  if (magnitude_bits == 0) {  // a zero of either sign, common on the axis and in BZ
    copy_field(zero, out13);
    return;
  }
  if (magnitude_bits >= first_unfit_bits) {
    copy_field(magnitude_bits > infinity_bits ? not_a_number
               : magnitude_bits == infinity_bits
                   ? (negative ? negative_infinity : positive_infinity)
                   : asterisks,
               out13);
    return;
  }
  const std::uint64_t units = magnitude_in_units(fill::bit_cast<float>(magnitude_bits));
  // A negative value that rounds to zero is written as a plain zero.
  const bool signed_text = negative && units != 0;
  if (units >= (signed_text ? signed_unit_limit : unsigned_unit_limit)) {
    copy_field(asterisks, out13);
    return;
  }

  // The lead (blanks, sign and the whole digits but the last), then the last whole digit,
  // the point and the seven decimals. The eight digits after the lead are stored one place
  // to the right of their own, where the point takes the place of the first of them.
  const auto lead_units = static_cast<std::uint32_t>(units / units_per_lead);
  const auto rest = static_cast<std::uint32_t>(units - lead_units * units_per_lead);
  const std::uint64_t digits = eight_digits(rest);
  char text[8];
  std::memcpy(text, &digits, sizeof text);
  if (lead_units < detail::table_leads) {
    std::memcpy(out13, leads[lead_units + (signed_text ? signed_leads : 0)].data(), lead_width);
  } else {  // 10000 or more, never signed here: four digits
    out13[0] = static_cast<char>('0' + lead_units / 1000);
    out13[1] = static_cast<char>('0' + lead_units / 100 % 10);
    out13[2] = static_cast<char>('0' + lead_units / 10 % 10);
    out13[3] = static_cast<char>('0' + lead_units % 10);
  }
  out13[lead_width] = text[0];
  text[0] = '.';
  std::memcpy(out13 + point_place, text, sizeof text);
}

namespace {

// A line of six fields one after another, for the records that the line writer of
// text_map_wide.h leaves: a component too large for its field, or not finite.
[[gnu::noinline]] void format_line_by_fields(const MapRecord& record, char* out85) {
  const float components[] = {record.EX, record.EY, record.EZ, record.BX, record.BY, record.BZ};
  char* field = out85;
  for (const float component : components) {
    *field = ' ';
    format_fixed_field(component, field + 1);
    field += field_width + 1;
  }
  *field = '\n';
}

}  // namespace

void format_text_map_line(const MapRecord& record, char* out85) {
  if (!detail::format_ordinary_line(record, out85)) format_line_by_fields(record, out85);
}

}  // namespace cavmap
