// The (r, z) store shared by the phases of a run: the three field planes, the INDEX block
// of bounds, origin and spacings, and the reference amplitude EMAX.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace cavmap {

#ifndef CAVMAP_NRMP
#define CAVMAP_NRMP 80
#endif
#ifndef CAVMAP_NZMP
#define CAVMAP_NZMP 500
#endif

// The least capacity of the planes, fixed when the program is built (cmake -DCAVMAP_NRMP=...).
// A run grows it to the mesh of its table (FieldGrid::fit_to_mesh).
inline constexpr std::int32_t NRMP = CAVMAP_NRMP;  // radial places, L = 1..NRMP
inline constexpr std::int32_t NZMP = CAVMAP_NZMP;  // longitudinal places, K = 1..NZMP

// The most nodes per plane that a grid grows to: three planes of them take 192 MiB of
// address space, of which only the pages that hold nodes of the table are ever touched.
inline constexpr std::int64_t grid_node_limit = std::int64_t{1} << 24;

// The most radial places that any run's grid can have: the grid either stays as built or
// grows to at most grid_node_limit nodes with at least NZMP longitudinal places.
inline constexpr std::int32_t largest_radial_capacity =
    NRMP > grid_node_limit / NZMP ? NRMP : static_cast<std::int32_t>(grid_node_limit / NZMP);

enum class Plane { ER, EZ, HPHI };

// Bounds, physical origin and spacings of the grid, in this order. Each word is written by
// the phases named beside it, in the order of the run:
//   reader   the table's header (SHY: PARAM(42) to PARAM(45); SF7, T7: the rectangle's
//            increments) gives LMIN, LMAX, KMIN, KMAX, and its bounds (SHY: PARAM(54) to
//            PARAM(57); SF7, T7: the rectangle's corners) give RMIN, RMAX, ZMIN, ZMAX;
//            its records give DR and DZ
// Every later phase only reads: the map's mesh keeps a copy of its own with LMAX and KMAX
// narrowed to the mapped region (OutputMesh::bounds). LCELL and KCELL belong to the
// single-point interpolation that the tests hold as the reference model of the kernel
// (tests/grid/interp_model.h): its caller places a point's cell there and the model clamps
// it; the run's kernel keeps its cells in places of its own and leaves them 0.
struct Index {
  std::int32_t LCELL = 0;  // radial index of the cell of the point interpolated
  std::int32_t KCELL = 0;  // longitudinal index of that cell
  std::int32_t LMIN = 0;   // first radial grid line
  std::int32_t LMAX = 0;   // last radial grid line in use
  std::int32_t KMIN = 0;   // first longitudinal grid line
  std::int32_t KMAX = 0;   // last longitudinal grid line in use
  float RMIN = 0.0f;       // r of the first radial grid line (cm)
  float RMAX = 0.0f;       // r of the last radial grid line, as the table states it (cm)
  float ZMIN = 0.0f;       // z of the first longitudinal grid line (cm)
  float ZMAX = 0.0f;       // z of the last longitudinal grid line, as the table states it (cm)
  float DR = 0.0f;         // radial grid spacing (cm)
  float DZ = 0.0f;         // longitudinal grid spacing (cm)
};

class FieldGrid {
 public:
  // Every node 0.0, INDEX zero, EMAX 0.0; the capacity is the build's, NRMP x NZMP.
  FieldGrid() = default;

  // Once the mesh's bounds are in INDEX, before any node is written: the capacity grows to
  // max(NRMP, LMAX) x max(NZMP, KMAX) places when that grid holds at most grid_node_limit
  // nodes, and stays NRMP x NZMP otherwise. The planes are allocated here, once, zeroed by
  // the system, so that the pages of nodes that no record reaches are never touched.
  void fit_to_mesh();

  std::int32_t radial_capacity() const { return radial_capacity_; }
  std::int32_t longitudinal_capacity() const { return longitudinal_capacity_; }

  // A position outside 1..radial_capacity() x 1..longitudinal_capacity() holds no node: a
  // read there gives 0.0, the value of a node that no record reached, and a write there is
  // ignored, so that a mesh larger than the capacity can never touch another node or field.
  float node(Plane plane, std::int32_t L, std::int32_t K) const {
    return inside(L, K) && FISHMAT ? FISHMAT[place(plane, L, K)] : 0.0f;
  }
  void set_node(Plane plane, std::int32_t L, std::int32_t K, float value) {
    if (!inside(L, K)) return;
    if (!FISHMAT) allocate();
    FISHMAT[place(plane, L, K)] = value;
  }

  Index INDEX;
  // The on-axis EZ of largest magnitude, with its sign, that every component of the map is
  // divided by: written by the reader as it loads the nodes.
  float EMAX = 0.0f;

 private:
  bool inside(std::int32_t L, std::int32_t K) const {
    return L >= 1 && L <= radial_capacity_ && K >= 1 && K <= longitudinal_capacity_;
  }
  // The radial index varies fastest within a plane; the place is formed in 64 bits.
  std::size_t place(Plane plane, std::int32_t L, std::int32_t K) const {
    return (static_cast<std::size_t>(plane) * static_cast<std::size_t>(longitudinal_capacity_) +
            static_cast<std::size_t>(K - 1)) *
               static_cast<std::size_t>(radial_capacity_) +
           static_cast<std::size_t>(L - 1);
  }
  // The planes at the present capacity, every node 0.0. A store that is never fitted to a
  // mesh gets them at its first node write.
  void allocate();

  std::int32_t radial_capacity_ = NRMP;
  std::int32_t longitudinal_capacity_ = NZMP;

  struct Release {
    void operator()(float* planes) const { std::free(planes); }
  };
  std::unique_ptr<float[], Release> FISHMAT;  // planes ER, EZ, HPHI, each of the capacity
};

}  // namespace cavmap
