// The cell of the grid that holds a point: the index of its lower grid line in each direction.
#pragma once

#include <cstdint>

#include "grid/field_grid.h"
#include "runtime/truncate.h"

namespace cavmap {

// Each step is its own single-precision operation (subtract, divide, add the bound), then
// truncation toward zero, so that a point close to a grid line falls into the same cell on
// every build; the saturating INT keeps a point far off the grid a valid, clampable index.
inline std::int32_t radial_cell(const Index& index, float R) {
  const float offset = R - index.RMIN;
  const float lines = offset / index.DR;
  const float position = lines + static_cast<float>(index.LMIN);
  return INT(position);
}

inline std::int32_t longitudinal_cell(const Index& index, float Z) {
  const float offset = Z - index.ZMIN;
  const float lines = offset / index.DZ;
  const float position = lines + static_cast<float>(index.KMIN);
  return INT(position);
}

}  // namespace cavmap
