#include "grid/field_grid.h"

#include <algorithm>
#include <new>

namespace cavmap {

void FieldGrid::fit_to_mesh() {
  // Nodes once written keep their places: the capacity of a store that holds them is final.
  if (FISHMAT) return;
  // Each side is at most 2^31 - 1, so the product cannot overflow 64 bits.
  const std::int64_t radial = std::max<std::int64_t>(NRMP, INDEX.LMAX);
  const std::int64_t longitudinal = std::max<std::int64_t>(NZMP, INDEX.KMAX);
  if (radial * longitudinal <= grid_node_limit) {
    radial_capacity_ = static_cast<std::int32_t>(radial);
    longitudinal_capacity_ = static_cast<std::int32_t>(longitudinal);
    if (radial_capacity_ > NRMP || longitudinal_capacity_ > NZMP) {
      const std::size_t nodes = 3 * static_cast<std::size_t>(radial * longitudinal);
      FISHMAT.reset(static_cast<float*>(std::calloc(nodes, sizeof(float))));
      if (FISHMAT) return;
      // Where the system grants no grown grid, the run goes on as for a mesh beyond the
      // limit: the capacity stays as built and the capacity messages say so.
      radial_capacity_ = NRMP;
      longitudinal_capacity_ = NZMP;
    }
  }
  allocate();
}

void FieldGrid::allocate() {
  const std::size_t nodes = 3 * static_cast<std::size_t>(radial_capacity_) *
                            static_cast<std::size_t>(longitudinal_capacity_);
  FISHMAT.reset(static_cast<float*>(std::calloc(nodes, sizeof(float))));
  if (!FISHMAT) throw std::bad_alloc();
}

}  // namespace cavmap
