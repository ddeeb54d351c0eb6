#include "grid/interp.h"

#include <cmath>
#include <cstdint>

namespace cavmap {
namespace {

// Index arithmetic wraps like the machine's 32-bit add and subtract. A cell saturated at an
// end of the range (a point far off the grid) minus a bound of the other sign, or a lower
// bound at the top of the range plus one, would otherwise overflow. Such a point lies
// billions of lines off the grid and extrapolates to nonsense either way; wrapping keeps the
// arithmetic defined, and a wrapped node index falls outside the capacity, which reads 0.0.
std::int32_t wrapping_difference(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

std::int32_t next_line(std::int32_t line) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(line) + 1u);
}

// Position of grid line `line` in one direction: (line - first) x spacing + origin with one
// rounding, from the cell as the caller named it.
float line_position(std::int32_t line, std::int32_t first, float spacing, float origin) {
  return std::fma(static_cast<float>(wrapping_difference(line, first)), spacing, origin);
}

struct Weights {
  float w1;  // node (L + 1, K)
  float w2;  // node (L, K)
  float w3;  // node (L, K + 1)
  float w4;  // node (L + 1, K + 1)
};

// The sum starts from w1 and adds the other three nodes in a fixed order, each in one fused
// multiply-add: the order and the single roundings fix the last bit of the result.
float blend(const FieldGrid& grid, Plane plane, std::int32_t L, std::int32_t K, const Weights& w) {
  const std::int32_t L1 = next_line(L);
  const std::int32_t K1 = next_line(K);
  float sum = w.w1 * grid.node(plane, L1, K);
  sum = std::fma(w.w2, grid.node(plane, L, K), sum);
  sum = std::fma(w.w3, grid.node(plane, L, K1), sum);
  sum = std::fma(w.w4, grid.node(plane, L1, K1), sum);
  return sum;
}

}  // namespace

CylindricalField INTERP(FieldGrid& grid, float R, float Z) {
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
