// One point of the Cartesian map: where it lies, and its six components from the
// cylindrical field of the grid.
#pragma once

#include <cstdint>

#include "grid/field_grid.h"
#include "grid/interp_kernel.h"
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

// The direction of the point (x, y) from the axis, r = point_radius(x, y): S = y / r and
// C = x / r, each one division. A point on the axis (r exactly 0) has none.
struct RadialDirection {
  float S = 0.0f;
  float C = 0.0f;
  bool on_axis = true;
};
RadialDirection radial_direction(float x, float y, float r);

// The Cartesian components of the cylindrical field at a point of that direction: the
// electric field along (C, S), the magnetic field along (-S, C), every component divided by
// EMAX. On the axis the transverse components are 0. For the upstream half (ISIDE 1) EX and
// EY change sign.
inline MapRecord decompose(const RadialDirection& direction, CylindricalField field, float EMAX,
                           std::int32_t ISIDE) {
  MapRecord record;
  // Off the axis only: a point a few 1e-8 from it still has a direction.
  if (!direction.on_axis) {
    const float A = field.F1 / EMAX;
    const float B = field.F3 / EMAX;
    record.EX = A * direction.C;
    record.EY = A * direction.S;
    record.BX = B * (-direction.S);
    record.BY = B * direction.C;
  }
  record.EZ = field.F2 / EMAX;
  record.BZ = 0.0f;
  // The upstream half is the downstream one seen from the other end: the radial electric
  // field points the other way, and on the axis that leaves negative zeros.
  if (ISIDE == 1) {
    record.EX = -record.EX;
    record.EY = -record.EY;
  }
  return record;
}

}  // namespace cavmap
