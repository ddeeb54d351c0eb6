// The console lines that frame the loading of every kind of table, and the line for the
// node (1, 109), so that whatever the table's format the transcript reads the same.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "grid/field_grid.h"
#include "console/console.h"

namespace cavmap {

// Record and row numbers are counted in 64 bits; a console integer holds 32.
inline std::int32_t as_line_integer(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

inline void write_loading_announcement(Console& console) {
  console.line({" "});
  console.line({"Loading fields..."});
  console.line({" "});
}

inline void write_done_reading(Console& console) {
  console.line({" "});
  console.line({"Done reading in Superfish/SHY file."});
  console.line({" "});
}

// After the ER and EZ of a record are stored: a record that lands on node (1, 109), by these
// fixed numbers whatever the mesh's first node numbers, is shown with its number and the two
// values just stored.
inline void report_diagnostic_node(Console& console, const FieldGrid& grid, std::int64_t number,
                                   std::int32_t L, std::int32_t K) {
  constexpr std::int32_t diagnostic_L = 1;
  constexpr std::int32_t diagnostic_K = 109;
  if (L != diagnostic_L || K != diagnostic_K) return;
  console.line({as_line_integer(number), grid.node(Plane::EZ, diagnostic_L, diagnostic_K),
                grid.node(Plane::ER, diagnostic_L, diagnostic_K)});
}

}  // namespace cavmap
