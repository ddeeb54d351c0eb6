// The loading of every kind of table: the console lines that frame it, the storing of a
// node with the line for the node (1, 109), and EMAX, so that whatever the table's format
// the transcript and the grid read the same.
#pragma once

#include <cmath>
#include <cstdint>

#include "grid/field_grid.h"
#include "reader/reader_facts.h"
#include "runtime/truncate.h"

namespace cavmap {

inline void write_loading_announcement(ReaderConsole console) {
  console.line({" "});
  console.line({"Loading fields..."});
  console.line({" "});
}

inline void write_done_reading(ReaderConsole console) {
  console.line({" "});
  console.line({"Done reading in Superfish/SHY file."});
  console.line({" "});
}

// After the ER and EZ of a record are stored: a record that lands on node (1, 109), by these
// fixed numbers whatever the mesh's first node numbers, is shown with its number and the two
// values just stored.
inline void report_diagnostic_node(ReaderConsole console, const FieldGrid& grid,
                                   std::int64_t number, std::int32_t L, std::int32_t K) {
  constexpr std::int32_t diagnostic_L = 1;
  constexpr std::int32_t diagnostic_K = 109;
  if (L != diagnostic_L || K != diagnostic_K) return;
  console.line({saturated_int32(number), grid.node(Plane::EZ, diagnostic_L, diagnostic_K),
                grid.node(Plane::ER, diagnostic_L, diagnostic_K)});
}

// Stores a record's three values at (L, K): ER and EZ, the diagnostic line for the record
// `number` when it lands on node (1, 109), then HPHI.
inline void store_node(ReaderConsole console, FieldGrid& grid, std::int64_t number, std::int32_t L,
                       std::int32_t K, float ER, float EZ, float HPHI) {
  grid.set_node(Plane::ER, L, K, ER);
  grid.set_node(Plane::EZ, L, K, EZ);
  report_diagnostic_node(console, grid, number, L, K);
  grid.set_node(Plane::HPHI, L, K, HPHI);
}

// EMAX is the on-axis EZ (on the first radial line) of largest magnitude, with its sign; on
// equal magnitudes the earlier value stays. A loading starts it at 0.
inline void track_emax(FieldGrid& grid, std::int32_t L, float EZ) {
  if (L == grid.INDEX.LMIN && std::fabs(EZ) > std::fabs(grid.EMAX)) grid.EMAX = EZ;
}

}  // namespace cavmap
