// The reference model of the interpolation: INTERP, the bilinear interpolation of the three
// cylindrical field components at one point of the (r, z) grid, written plainly, one point
// at a time. The run's kernel (grid/interp_kernel.h) must give bit for bit what this gives,
// and the tests, the Windows check and the benchmark hold it to that.
#pragma once

#include <cmath>
#include <cstdint>

#include "grid/field_grid.h"
#include "grid/interp_kernel.h"
#include "grid/interp_lines.h"

namespace cavmap {

namespace interp_model {

using detail::next_line;

struct Weights {
  float w1;  // node (L + 1, K)
  float w2;  // node (L, K)
  float w3;  // node (L, K + 1)
  float w4;  // node (L + 1, K + 1)
};

// The sum starts from w1 and adds the other three nodes in a fixed order, each in one fused
// multiply-add: the order and the single roundings fix the last bit of the result.
inline float blend(const FieldGrid& grid, Plane plane, std::int32_t L, std::int32_t K,
                   const Weights& w) {
  const std::int32_t L1 = next_line(L);
  const std::int32_t K1 = next_line(K);
  float sum = w.w1 * grid.node(plane, L1, K);
  sum = std::fma(w.w2, grid.node(plane, L, K), sum);
  sum = std::fma(w.w3, grid.node(plane, L, K1), sum);
  sum = std::fma(w.w4, grid.node(plane, L1, K1), sum);
  return sum;
}

}  // namespace interp_model

// The field at (R, Z). The caller first places the point's cell in grid.INDEX.LCELL and
// KCELL (see grid/cell.h); INTERP clamps that cell into LMIN..LMAX x KMIN..KMAX and leaves
// the clamped cell there. On or beyond the last grid line in use (LMAX or KMAX) the point
// takes the values of the clamped node; elsewhere it is bilinear in the four nodes of the
// cell, extrapolating linearly when R or Z lies outside the cell.
inline CylindricalField INTERP(FieldGrid& grid, float R, float Z) {
  using detail::line_position;
  using interp_model::blend;
  using interp_model::Weights;
  Index& index = grid.INDEX;

  // The fractions are measured from the cell as the caller placed it, before any clamp: a
  // point below the first grid line, whose cell the lower bound moves up, is extrapolated
  // from the first cell rather than given the values of the first line.
  const float node_r = line_position(index.LCELL, index.LMIN, index.DR, index.RMIN);
  const float node_z = line_position(index.KCELL, index.KMIN, index.DZ, index.ZMIN);

  // Lower bounds last: when a lower bound lies above its upper bound, the lower one wins.
  if (index.LCELL > index.LMAX) index.LCELL = index.LMAX;
  if (index.KCELL > index.KMAX) index.KCELL = index.KMAX;
  if (index.LCELL < index.LMIN) index.LCELL = index.LMIN;
  if (index.KCELL < index.KMIN) index.KCELL = index.KMIN;
  const std::int32_t L = index.LCELL;
  const std::int32_t K = index.KCELL;

  // On or beyond the last grid line in use there is no node to interpolate towards.
  if (K == index.KMAX || L == index.LMAX) {
    return {grid.node(Plane::ER, L, K), grid.node(Plane::EZ, L, K), grid.node(Plane::HPHI, L, K)};
  }

  const float u = (Z - node_z) / index.DZ;
  const float t = (R - node_r) / index.DR;
  const float p = 1.0f - u;
  const float q = 1.0f - t;
  const Weights w{t * p, q * p, q * u, t * u};
  return {blend(grid, Plane::ER, L, K, w), blend(grid, Plane::EZ, L, K, w),
          blend(grid, Plane::HPHI, L, K, w)};
}

}  // namespace cavmap
