// Which nodes of the mesh the field table gave values for. A node that no record reaches
// keeps the value 0 in the grid; the user is told how many there are.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "grid/field_grid.h"

namespace cavmap {

// The mesh is the header's index range LMIN..LMAX by KMIN..KMAX, as far as it lies within
// the grid's capacity: a node beyond the capacity can hold no value whatever the table
// gives. One bit per node, zeroed by the system, so that a header claiming far more nodes
// than its table holds costs only the pages of the nodes that records reach.
class NodeCoverage {
 public:
  explicit NodeCoverage(const FieldGrid& grid);

  // A record landed at (L, K); a position outside the mesh is not counted.
  void reach(std::int32_t L, std::int32_t K) {
    if (L < first_L_ || L > last_L_ || K < first_K_ || K > last_K_) return;
    const std::size_t bit = static_cast<std::size_t>(K - first_K_) * radial_nodes_ +
                            static_cast<std::size_t>(L - first_L_);
    std::uint64_t& word = reached_[bit / 64];
    const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
    if ((word & mask) == 0) {
      word |= mask;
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
  struct Release {
    void operator()(std::uint64_t* words) const { std::free(words); }
  };
  std::unique_ptr<std::uint64_t[], Release> reached_;
};

}  // namespace cavmap
