// Conversions to a 32-bit integer that saturate at the ends of its range: a real truncated
// toward zero, and a 64-bit count or sum held within the range.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace cavmap {

// A plain cast is undefined behaviour beyond the 32-bit range, and a huge dipole offset
// does push a cell index there, so the conversion saturates at the nearest end of the
// range. A not-a-number gives the lowest integer, as the processor's own truncating
// conversion does, so that the interpolation clamps it to the lower bound.
inline std::int32_t INT(double value) {
  if (std::isnan(value)) return std::numeric_limits<std::int32_t>::min();
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

// A count or sum formed in 64 bits, held within the 32-bit range: bounds that come from
// whatever a file holds must not wrap into a small number.
inline std::int32_t saturated_int32(std::int64_t value) {
  if (value > std::numeric_limits<std::int32_t>::max()) {
    return std::numeric_limits<std::int32_t>::max();
  }
  if (value < std::numeric_limits<std::int32_t>::min()) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace cavmap
