// One point of the Cartesian map: where it lies, and its six components from the
// cylindrical field of the grid.
#pragma once

#include <cstdint>

#include "grid/field_grid.h"
#include "grid/interp.h"
#include "map/map_record.h"
#include "map/output_mesh.h"

namespace cavmap {

// Coordinates of plane p (1..99), row j (0..38) and column i (1..39). Each is one fused
// multiply-add: the product of the step and the index stays exact until the origin is
// added, which fixes the last bit of every coordinate. So the middle column lies a few 1e-8
// off the axis rather than on it, and the last one a hair beyond XAPER. The dipole offset
// enters y once, through YMIN.
float plane_z(const OutputMesh& mesh, float ZMIN, std::int32_t plane);
float row_y(const OutputMesh& mesh, std::int32_t row);
float column_x(const OutputMesh& mesh, std::int32_t column);

// Distance from the axis: x * x added to the rounded y * y in one fused multiply-add, the
// root taken in double precision and rounded to single.
float point_radius(float x, float y);

// The Cartesian components of the cylindrical field at (x, y), r = point_radius(x, y):
// the electric field along (x / r, y / r), the magnetic field along (-y / r, x / r), every
// component divided by EMAX. On the axis (r exactly 0) the transverse components are 0. For
// the upstream half (ISIDE 1) EX and EY change sign.
MapRecord decompose(float x, float y, float r, CylindricalField field, float EMAX,
                    std::int32_t ISIDE);

// The record of the point (x, y, z): places the point's cell in grid.INDEX, interpolates and
// decomposes. Leaves the clamped cell in grid.INDEX.
MapRecord map_point(FieldGrid& grid, std::int32_t ISIDE, float x, float y, float z);

}  // namespace cavmap
