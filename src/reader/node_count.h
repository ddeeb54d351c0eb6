// The numbers of nodes that the header's bounds give along each axis.
#pragma once

#include <cstdint>

#include "grid/field_grid.h"
#include "runtime/truncate.h"

namespace cavmap {

// last - first + 1, held within the 32-bit range: the bounds come from whatever reals the
// header holds, and bounds at both ends of the range must not wrap into a small count.
inline std::int32_t node_count(std::int32_t first, std::int32_t last) {
  return saturated_int32(std::int64_t{last} - first + 1);
}

inline std::int32_t radial_nodes(const Index& index) {
  return node_count(index.LMIN, index.LMAX);
}
inline std::int32_t longitudinal_nodes(const Index& index) {
  return node_count(index.KMIN, index.KMAX);
}

}  // namespace cavmap
