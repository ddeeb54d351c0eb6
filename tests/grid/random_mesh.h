// Random meshes for holding an interpolation to a reference over many cells.
#pragma once

#include <cstdint>
#include <random>

#include "grid/field_grid.h"

namespace cavmap::test {

class RandomDraws {
 public:
  explicit RandomDraws(std::uint32_t seed) : engine_(seed) {}
  float uniform(float low, float high) {
    return std::uniform_real_distribution<float>(low, high)(engine_);
  }
  int integer(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }

 private:
  std::mt19937 engine_;
};

// Bounds a few lines long from first lines 1 to 3, spacings of 0.01 to 1 and a z origin
// anywhere near the cavity; the radial origin is 0 on even meshes and off the axis on odd
// ones, so both the axis and a shifted first line are covered.
inline void draw_mesh_bounds(Index& index, RandomDraws& draws, int mesh, int most_extra_lines) {
  index.LMIN = draws.integer(1, 3);
  index.LMAX = index.LMIN + draws.integer(0, most_extra_lines);
  index.KMIN = draws.integer(1, 3);
  index.KMAX = index.KMIN + draws.integer(0, most_extra_lines);
  index.RMIN = mesh % 2 == 0 ? 0.0f : draws.uniform(-1.0f, 1.0f);
  index.DR = draws.uniform(0.01f, 1.0f);
  index.ZMIN = draws.uniform(-20.0f, 20.0f);
  index.DZ = draws.uniform(0.01f, 1.0f);
}

// Every node of the three planes within the bounds: a value of either sign up to 1000, times
// `scale`.
inline void draw_nodes(FieldGrid& grid, RandomDraws& draws, float scale = 1.0f) {
  const Index& index = grid.INDEX;
  for (Plane plane : {Plane::ER, Plane::EZ, Plane::HPHI})
    for (std::int32_t K = index.KMIN; K <= index.KMAX; ++K)
      for (std::int32_t L = index.LMIN; L <= index.LMAX; ++L)
        grid.set_node(plane, L, K, scale * draws.uniform(-1000.0f, 1000.0f));
}

}  // namespace cavmap::test
