// Which nodes of the mesh the field table gave values for. A node that no record reaches
// keeps the value 0 in the grid; the user is told how many there are.
#pragma once

#include <cstdint>
#include <vector>

#include "grid/field_grid.h"

namespace cavmap {

// The mesh is the header's index range LMIN..LMAX by KMIN..KMAX, as far as it lies within
// the grid's capacity: a node beyond the capacity can hold no value whatever the table
// gives. One bit per node, so a grid of any capacity costs little.
class NodeCoverage {
 public:
  explicit NodeCoverage(const Index& index);

  // A record landed at (L, K); a position outside the mesh is not counted.
  void reach(std::int32_t L, std::int32_t K) {
    if (L < first_L_ || L > last_L_ || K < first_K_ || K > last_K_) return;
    const std::size_t bit = static_cast<std::size_t>(K - first_K_) * radial_nodes_ +
                            static_cast<std::size_t>(L - first_L_);
    if (!reached_[bit]) {
      reached_[bit] = true;
      ++reached_count_;
    }
  }

  // The nodes of the mesh that no record reached.
  std::int64_t missing() const { return node_total_ - reached_count_; }

 private:
  std::int32_t first_L_;
  std::int32_t last_L_;
  std::int32_t first_K_;
  std::int32_t last_K_;
  std::size_t radial_nodes_ = 0;
  std::int64_t node_total_ = 0;
  std::int64_t reached_count_ = 0;
  std::vector<bool> reached_;
};

}  // namespace cavmap
