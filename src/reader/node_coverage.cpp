#include "reader/node_coverage.h"

#include <algorithm>

namespace cavmap {

NodeCoverage::NodeCoverage(const Index& index)
    : first_L_(std::max(index.LMIN, std::int32_t{1})),
      last_L_(std::min(index.LMAX, NRMP)),
      first_K_(std::max(index.KMIN, std::int32_t{1})),
      last_K_(std::min(index.KMAX, NZMP)) {
  if (first_L_ > last_L_ || first_K_ > last_K_) return;
  radial_nodes_ = static_cast<std::size_t>(last_L_ - first_L_ + 1);
  const auto longitudinal_nodes = static_cast<std::size_t>(last_K_ - first_K_ + 1);
  node_total_ = static_cast<std::int64_t>(radial_nodes_ * longitudinal_nodes);
  reached_.assign(radial_nodes_ * longitudinal_nodes, false);
}

}  // namespace cavmap
