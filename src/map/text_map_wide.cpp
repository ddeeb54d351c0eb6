#include "map/text_map_wide.h"

#include <cstdint>
#include <cstring>

#include "fill/std_fill.h"
#include "map/text_map_leads.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cavmap::detail {

#if defined(__SSE2__)
namespace {

// This writer takes components below 10000 in magnitude, whose lead is in the table: their
// text has at most four digits before the point, and a sign fits. Since no float lies within
// half a unit (5e-8) of 10000, comparing the bits decides which values round below it.
constexpr std::int32_t limit_bits = fill::bit_cast<std::int32_t>(10000.0f);
static_assert(table_leads * 10 == 10000);

// The largest magnitude that rounds to zero units, below which a negative value loses its
// sign: the product with 10^7 is exact in double precision and never exactly 0.5.
constexpr std::int32_t last_zero_bits = [] {
  std::int32_t bits = fill::bit_cast<std::int32_t>(5e-8f) + 4;
  while (static_cast<double>(fill::bit_cast<float>(bits)) * 1e7 >= 0.5) --bits;
  return bits;
}();

// Two components' magnitudes, in the two low lanes, in units of 1e-7 rounded to nearest
// with ties to even: as in the field writer, the product with 10^7 is exact and adding and
// taking away 2^52 rounds it once.
__m128d units_of(__m128 magnitudes) {
  const __m128d scaled = _mm_mul_pd(_mm_cvtps_pd(magnitudes), _mm_set1_pd(1e7));
  const __m128d integer_rounding = _mm_set1_pd(4503599627370496.0);  // 2^52
  return _mm_sub_pd(_mm_add_pd(scaled, integer_rounding), integer_rounding);
}

// Units below 10^11 split into the lead (units / 10^8, which picks the first characters) and
// two groups of four digits (the last whole digit and the first three decimals, then the
// last four), as 32-bit integers in the two low lanes. The units are whole numbers below
// 2^37, so every product and difference is exact, and a quotient rounded to double never
// reaches the next whole number, so truncating it gives the integer quotient.
struct Split {
  __m128i lead;
  __m128i high;
  __m128i low;
};
Split split(__m128d units) {
  const __m128d per_lead = _mm_set1_pd(1e8);
  const __m128d per_group = _mm_set1_pd(1e4);
  const __m128i lead = _mm_cvttpd_epi32(_mm_div_pd(units, per_lead));
  const __m128d rest = _mm_sub_pd(units, _mm_mul_pd(_mm_cvtepi32_pd(lead), per_lead));
  const __m128i high = _mm_cvttpd_epi32(_mm_div_pd(rest, per_group));
  const __m128d low = _mm_sub_pd(rest, _mm_mul_pd(_mm_cvtepi32_pd(high), per_group));
  return {lead, high, _mm_cvttpd_epi32(low)};
}

// The digits of two four-digit groups, each given four times over as g x 4 in 16-bit lanes
// (g, g, g, g, h, h, h, h): the lanes of a group become g / 1000, g / 100, g / 10 and g by
// two multiplications that keep the high half, and each lane less ten times the lane
// before it is then one digit.
__m128i group_digits(__m128i groups_times_4) {
  const __m128i dividers = _mm_setr_epi16(8389, 5243, 13108, -32768, 8389, 5243, 13108, -32768);
  const __m128i shifts =
      _mm_setr_epi16(1 << 7, 1 << 11, 1 << 13, -32768, 1 << 7, 1 << 11, 1 << 13, -32768);
  const __m128i quotients = _mm_mulhi_epu16(_mm_mulhi_epu16(groups_times_4, dividers), shifts);
  const __m128i tens = _mm_slli_epi64(_mm_mullo_epi16(quotients, _mm_set1_epi16(10)), 16);
  return _mm_sub_epi16(quotients, tens);
}

// One field of 14 characters: the separating blank, the lead, the last whole digit, the
// point and the seven decimals. The eight digits go in one store one place to the right of
// their own, and the first of them is then moved left to make room for the point.
void write_field(char* field, std::int32_t lead, __m128i digits_in_low_bytes) {
  field[0] = ' ';
  std::memcpy(field + 1, leads[static_cast<std::size_t>(lead)].data(), lead_width);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(field + 2 + lead_width), digits_in_low_bytes);
  field[1 + lead_width] = static_cast<char>(_mm_cvtsi128_si32(digits_in_low_bytes));
  field[1 + point_place] = '.';
}

}  // namespace

bool format_ordinary_line(const MapRecord& record, char* out85) {
  const float components[8] = {record.EX, record.EY, record.EZ, record.BX,
                               record.BY, record.BZ, 0.0f,      0.0f};
  // Components 0 to 3 in one register, 4 and 5 (and two zeros) in the other.
  const __m128i bits_0123 = _mm_castps_si128(_mm_loadu_ps(components));
  const __m128i bits_45 = _mm_castps_si128(_mm_loadu_ps(components + 4));
  const __m128i magnitude_mask = _mm_set1_epi32(0x7fff'ffff);
  const __m128i magnitude_0123 = _mm_and_si128(bits_0123, magnitude_mask);
  const __m128i magnitude_45 = _mm_and_si128(bits_45, magnitude_mask);
  const __m128i negative_0123 = _mm_srai_epi32(bits_0123, 31);
  const __m128i negative_45 = _mm_srai_epi32(bits_45, 31);

  // Not-a-numbers and infinities lie above the limit.
  const __m128i limit = _mm_set1_epi32(limit_bits);
  const __m128i fits_0123 = _mm_cmpgt_epi32(limit, magnitude_0123);
  const __m128i fits_45 = _mm_cmpgt_epi32(limit, magnitude_45);
  if (_mm_movemask_ps(_mm_castsi128_ps(_mm_and_si128(fits_0123, fits_45))) != 0xf) return false;

  const __m128 magnitudes_0123 = _mm_castsi128_ps(magnitude_0123);
  const Split split_01 = split(units_of(magnitudes_0123));
  const Split split_23 = split(units_of(_mm_movehl_ps(magnitudes_0123, magnitudes_0123)));
  const Split split_45 = split(units_of(_mm_castsi128_ps(magnitude_45)));

  // The leads, the signed ones 10000 places on. A negative value that rounds to zero is
  // written as a plain zero.
  const __m128i signed_offset = _mm_set1_epi32(static_cast<std::int32_t>(signed_leads));
  const __m128i last_zero = _mm_set1_epi32(last_zero_bits);
  const __m128i signed_0123 =
      _mm_and_si128(negative_0123, _mm_cmpgt_epi32(magnitude_0123, last_zero));
  const __m128i signed_45 = _mm_and_si128(negative_45, _mm_cmpgt_epi32(magnitude_45, last_zero));
  alignas(16) std::int32_t lead[8];
  _mm_store_si128(reinterpret_cast<__m128i*>(lead),
                  _mm_add_epi32(_mm_unpacklo_epi64(split_01.lead, split_23.lead),
                                _mm_and_si128(signed_0123, signed_offset)));
  _mm_store_si128(reinterpret_cast<__m128i*>(lead + 4),
                  _mm_add_epi32(split_45.lead, _mm_and_si128(signed_45, signed_offset)));

  // The two groups of every component as 16-bit lanes, times 4, then each group spread
  // over four lanes, one register per component.
  const __m128i groups_0123 =
      _mm_slli_epi16(_mm_packs_epi32(_mm_unpacklo_epi32(split_01.high, split_01.low),
                                     _mm_unpacklo_epi32(split_23.high, split_23.low)),
                     2);
  const __m128i groups_45 = _mm_slli_epi16(
      _mm_packs_epi32(_mm_unpacklo_epi32(split_45.high, split_45.low), _mm_setzero_si128()), 2);
  const __m128i pairs_01 = _mm_unpacklo_epi16(groups_0123, groups_0123);
  const __m128i pairs_23 = _mm_unpackhi_epi16(groups_0123, groups_0123);
  const __m128i pairs_45 = _mm_unpacklo_epi16(groups_45, groups_45);
  const __m128i ascii_zero = _mm_set1_epi8('0');
  const __m128i digits_01 =
      _mm_add_epi8(_mm_packus_epi16(group_digits(_mm_unpacklo_epi32(pairs_01, pairs_01)),
                                    group_digits(_mm_unpackhi_epi32(pairs_01, pairs_01))),
                   ascii_zero);
  const __m128i digits_23 =
      _mm_add_epi8(_mm_packus_epi16(group_digits(_mm_unpacklo_epi32(pairs_23, pairs_23)),
                                    group_digits(_mm_unpackhi_epi32(pairs_23, pairs_23))),
                   ascii_zero);
  const __m128i digits_45 =
      _mm_add_epi8(_mm_packus_epi16(group_digits(_mm_unpacklo_epi32(pairs_45, pairs_45)),
                                    group_digits(_mm_unpackhi_epi32(pairs_45, pairs_45))),
                   ascii_zero);

  constexpr std::size_t stride = field_width + 1;
  write_field(out85, lead[0], digits_01);
  write_field(out85 + stride, lead[1], _mm_srli_si128(digits_01, 8));
  write_field(out85 + 2 * stride, lead[2], digits_23);
  write_field(out85 + 3 * stride, lead[3], _mm_srli_si128(digits_23, 8));
  write_field(out85 + 4 * stride, lead[4], digits_45);
  write_field(out85 + 5 * stride, lead[5], _mm_srli_si128(digits_45, 8));
  out85[6 * stride] = '\n';
  return true;
}

#else

bool format_ordinary_line(const MapRecord&, char*) {
  return false;
}

#endif

}  // namespace cavmap::detail
