/*
 * Sets up the bitmap of mesh nodes by clipping the header's index range to the grid.
 */
#include "reader/node_coverage.h"

#include <algorithm>
#include <new>

namespace cavmap {

NodeCoverage::NodeCoverage(const FieldGrid& grid)
    : first_L_(std::max(grid.INDEX.LMIN, std::int32_t{1})),
      last_L_(std::min(grid.INDEX.LMAX, grid.radial_capacity())),
      first_K_(std::max(grid.INDEX.KMIN, std::int32_t{1})),
      last_K_(std::min(grid.INDEX.KMAX, grid.longitudinal_capacity())) {
  // An empty range allocates nothing; reach() then turns away every position before it touches the
  // null bitmap.
  if (first_L_ > last_L_ || first_K_ > last_K_) return;
  radial_nodes_ = static_cast<std::size_t>(last_L_ - first_L_ + 1);
  const auto longitudinal_nodes = static_cast<std::size_t>(last_K_ - first_K_ + 1);
  const std::size_t nodes = radial_nodes_ * longitudinal_nodes;
  node_total_ = static_cast<std::int64_t>(nodes);
  // The extra word holds the remainder: 65 nodes need 65 / 64 + 1 = 2 words.
  reached_.reset(static_cast<std::uint64_t*>(std::calloc(nodes / 64 + 1, sizeof(std::uint64_t))));
  if (!reached_) throw std::bad_alloc();
}

}  // namespace cavmap
