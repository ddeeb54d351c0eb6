// The layout of a text map field, and the table of its first characters, shared by the
// field writer and the line writer that fills six fields at once.
#pragma once

#include <array>
#include <cstddef>

#include "map_layout/map_records.h"

namespace cavmap::detail {

constexpr std::size_t field_width = text_map_field_width;
constexpr std::size_t decimals = text_map_decimals;
constexpr std::size_t point_place = field_width - decimals - 1;  // out[5] holds the point
constexpr std::size_t lead_width = point_place - 1;  // out[0..3], before the last whole digit

// The first four characters of a field: the whole digits before the last one, right-justified
// with blanks, and for a negative value the sign just before them. Leads of 0 to 999 (values
// below 10000) are found at their value, the signed ones 1000 places further on; a lead of
// four digits has no blank and no sign, and its characters are the digits themselves. The
// table stays small, so that a run touches few pages of it.
using Lead = std::array<char, lead_width>;
constexpr std::size_t signed_leads = 1000;
constexpr std::size_t table_leads = 1000;

constexpr std::array<Lead, signed_leads + table_leads> make_leads() {
  std::array<Lead, signed_leads + table_leads> leads{};
  for (std::size_t n = 0; n < leads.size(); ++n) {
    const bool negative = n >= signed_leads;
    std::size_t rest = negative ? n - signed_leads : n;
    Lead& lead = leads[n];
    lead.fill(' ');
    std::size_t place = lead_width;
    while (rest != 0) {
      lead[--place] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    }
    if (negative) lead[place - 1] = '-';
  }
  return leads;
}
inline constexpr auto leads = make_leads();

}  // namespace cavmap::detail
