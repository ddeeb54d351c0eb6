// The interpolation of the map: the bilinear interpolation of the three cylindrical field
// components on the (r, z) grid, for many points at once. The points of one plane of the
// map share their z, and every plane has the same radii, so the work that depends on r
// alone is done once per run and the work that depends on z alone once per plane. Each
// result is bit for bit the one that the tests' reference model, INTERP
// (tests/grid/interp_model.h), gives for the same point.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "grid/field_grid.h"

namespace cavmap {

struct CylindricalField {
  float F1;  // radial electric field, from ER
  float F2;  // longitudinal electric field, from EZ
  float F3;  // azimuthal magnetic field, from HPHI
};

// What INTERP derives from R alone: the fraction t measured from the cell that the caller
// places (see grid/cell.h), q = 1 - t, and the cell after the clamp.
struct RadialPlace {
  float t;
  float q;
  std::int32_t L;      // the clamped radial cell
  std::int32_t place;  // where the nodes of cell L lie in NodeLines
  bool on_last_line;   // L == LMAX: the point takes the values of node (L, K)
};
RadialPlace radial_place(const Index& index, float R);

// What INTERP derives from Z alone: u, p = 1 - u and the clamped cell.
struct LongitudinalPlace {
  float u;
  float p;
  std::int32_t K;     // the clamped longitudinal cell
  bool on_last_line;  // K == KMAX: the point takes the values of node (L, K)
};
LongitudinalPlace longitudinal_place(const Index& index, float Z);

// The nodes of the three planes along the longitudinal lines K and K + 1 that a plane of
// points reads, copied through the store's node read once per plane, so that a read outside
// the capacity gives 0.0 exactly as there.
class NodeLines {
 public:
  struct Values {
    float ER;
    float EZ;
    float HPHI;
  };
  // Radial cells 0..largest_radial_capacity have a place of their own; every other cell,
  // together with the line after it, lies outside the capacity of any grid and shares one
  // place whose nodes read 0.0.
  static std::int32_t place_of(std::int32_t L) {
    return L >= 0 && L <= largest_radial_capacity ? L : largest_radial_capacity + 1;
  }

  // Only the places that these points read are ever loaded.
  explicit NodeLines(std::span<const RadialPlace> radial);
  // Copies the nodes of lines K and K + 1 (each as INTERP forms it, wrapping at the top of
  // the 32-bit range).
  void load(const FieldGrid& grid, std::int32_t K);

  const Values* line_K() const { return line_K_.data(); }
  const Values* line_K1() const { return line_K1_.data(); }

 private:
  std::int32_t first_place_ = 0;
  std::int32_t last_place_ = -1;  // the place after the last cell read, which is read too
  // Places 0 to last_place_, of which first_place_ to last_place_ are loaded.
  std::vector<Values> line_K_;
  std::vector<Values> line_K1_;
};

// How the fused multiply-adds of the bilinear sum are formed. Both give the same bits: the
// library's fma rounds once whether or not the processor has the instruction; the hardware
// kernel uses the instruction directly, and only runs where the processor has it.
enum class FusedMultiplyAdd { portable, hardware };
bool hardware_fma_available();
// The hardware kernel where the processor offers it, the portable one elsewhere.
FusedMultiplyAdd best_fused_multiply_add();

// fields[n] = INTERP at (radial[n], the plane's z), for the nodes loaded for that plane.
void interpolate_points(const NodeLines& nodes, const LongitudinalPlace& plane,
                        std::span<const RadialPlace> radial, std::span<CylindricalField> fields,
                        FusedMultiplyAdd kind);

}  // namespace cavmap
