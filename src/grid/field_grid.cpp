#include "grid/field_grid.h"

#include <new>

namespace cavmap {

// The planes are allocated once, at full capacity, for the whole run. They come zeroed from
// the system: the pages of nodes that no record reaches are never touched.
FieldGrid::FieldGrid()
    : FISHMAT(static_cast<float*>(std::calloc(3 * std::size_t{NRMP} * NZMP, sizeof(float)))) {
  if (!FISHMAT) throw std::bad_alloc();
}

}  // namespace cavmap
