// The reference model of one point of the map: the point's cell placed in grid.INDEX, the
// field interpolated by the reference INTERP and decomposed, as the construction loop does
// for whole planes at once.
#pragma once

#include <cstdint>

#include "grid/cell.h"
#include "grid/field_grid.h"
#include "grid/interp_model.h"
#include "map/map_point.h"
#include "map/map_record.h"

namespace cavmap {

// The components of the point (x, y) at radius r = point_radius(x, y), as the plane
// generator decomposes each point of a plane.
inline MapRecord decompose(float x, float y, float r, CylindricalField field, float EMAX,
                           std::int32_t ISIDE) {
  return decompose(radial_direction(x, y, r), field, EMAX, ISIDE);
}

// The record of the point (x, y, z). Leaves the clamped cell in grid.INDEX.
inline MapRecord map_point(FieldGrid& grid, std::int32_t ISIDE, float x, float y, float z) {
  const float r = point_radius(x, y);
  grid.INDEX.LCELL = radial_cell(grid.INDEX, r);
  grid.INDEX.KCELL = longitudinal_cell(grid.INDEX, z);
  const CylindricalField field = INTERP(grid, r, z);
  return decompose(x, y, r, field, grid.EMAX, ISIDE);
}

}  // namespace cavmap
