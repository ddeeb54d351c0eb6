// Index arithmetic and grid line positions shared by the interpolation kernel and the
// tests' reference model INTERP.
#pragma once

#include <cmath>
#include <cstdint>

namespace cavmap::detail {

// Index arithmetic wraps like the machine's 32-bit add and subtract. A cell saturated at an
// end of the range (a point far off the grid) minus a bound of the other sign, or a lower
// bound at the top of the range plus one, would otherwise overflow. Such a point lies
// billions of lines off the grid and extrapolates to nonsense either way; wrapping keeps the
// arithmetic defined, and a wrapped node index falls outside the capacity, which reads 0.0.
inline std::int32_t wrapping_difference(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

inline std::int32_t next_line(std::int32_t line) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(line) + 1u);
}

// Position of grid line `line` in one direction: (line - first) x spacing + origin with one
// rounding, from the cell as the caller named it.
inline float line_position(std::int32_t line, std::int32_t first, float spacing, float origin) {
  return std::fma(static_cast<float>(wrapping_difference(line, first)), spacing, origin);
}

}  // namespace cavmap::detail
