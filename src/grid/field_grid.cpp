#include "grid/field_grid.h"

namespace cavmap {

// The planes are allocated once, at full capacity, for the whole run.
FieldGrid::FieldGrid() : FISHMAT(std::make_unique<float[]>(3 * std::size_t{NRMP} * NZMP)) {}

}  // namespace cavmap
