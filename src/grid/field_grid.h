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

// Capacities of the planes, fixed when the program is built (cmake -DCAVMAP_NRMP=...).
inline constexpr std::int32_t NRMP = CAVMAP_NRMP;  // radial places, L = 1..NRMP
inline constexpr std::int32_t NZMP = CAVMAP_NZMP;  // longitudinal places, K = 1..NZMP

enum class Plane { ER, EZ, HPHI };

// Bounds, physical origin and spacings of the grid, in this order.
struct Index {
  std::int32_t LCELL = 0;  // radial index of the cell of the current output point
  std::int32_t KCELL = 0;  // longitudinal index of that cell
  std::int32_t LMIN = 0;   // first radial grid line
  std::int32_t LMAX = 0;   // last radial grid line in use
  std::int32_t KMIN = 0;   // first longitudinal grid line
  std::int32_t KMAX = 0;   // last longitudinal grid line in use
  float RMIN = 0.0f;       // r of the first radial grid line (cm)
  float XAPER = 0.0f;      // transverse half-width of the Cartesian map (cm)
  float ZMIN = 0.0f;       // z of the first longitudinal grid line (cm)
  float ZMAX = 0.0f;       // z of the last longitudinal grid line (cm)
  float DR = 0.0f;         // radial grid spacing (cm)
  float DZ = 0.0f;         // longitudinal grid spacing (cm)
};

class FieldGrid {
 public:
  FieldGrid();  // every node 0.0, INDEX zero, EMAX 0.0

  // A position outside 1..NRMP x 1..NZMP holds no node: a read there gives 0.0, the value
  // of a node that no record reached, and a write there is ignored, so that a mesh larger
  // than the capacity can never touch another node or field.
  float node(Plane plane, std::int32_t L, std::int32_t K) const {
    return inside(L, K) ? FISHMAT[place(plane, L, K)] : 0.0f;
  }
  void set_node(Plane plane, std::int32_t L, std::int32_t K, float value) {
    if (inside(L, K)) FISHMAT[place(plane, L, K)] = value;
  }

  Index INDEX;
  float EMAX = 0.0f;

 private:
  static bool inside(std::int32_t L, std::int32_t K) {
    return L >= 1 && L <= NRMP && K >= 1 && K <= NZMP;
  }
  // The radial index varies fastest within a plane.
  static std::size_t place(Plane plane, std::int32_t L, std::int32_t K) {
    return (static_cast<std::size_t>(plane) * NZMP + static_cast<std::size_t>(K - 1)) * NRMP +
           static_cast<std::size_t>(L - 1);
  }

  struct Release {
    void operator()(float* planes) const { std::free(planes); }
  };
  std::unique_ptr<float[], Release> FISHMAT;  // planes ER, EZ, HPHI, each NRMP x NZMP
};

}  // namespace cavmap
