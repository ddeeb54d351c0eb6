// Conversion of a real to a 32-bit integer by truncation toward zero.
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

}  // namespace cavmap
