/*
 * Turns plane, row and column numbers into coordinates, and a point's x and y into its radius and
 * direction.
 */
#include "map/map_point.h"

#include <cmath>


namespace cavmap {

float plane_z(const OutputMesh& mesh, float ZMIN, std::int32_t plane) {
  return std::fma(mesh.ZSTEP, static_cast<float>(plane - 1), ZMIN);
}

float row_y(const OutputMesh& mesh, std::int32_t row) {
  // Rows count from 0, so nothing is subtracted as it is for planes and columns.
  return std::fma(mesh.YSTEP, static_cast<float>(row), mesh.YMIN);
}

float column_x(const OutputMesh& mesh, std::int32_t column) {
  return std::fma(mesh.XSTEP, static_cast<float>(column - 1), mesh.XMIN);
}

float point_radius(float x, float y) {
  const float y_squared = y * y;
  const float s = std::fma(x, x, y_squared);
  return static_cast<float>(std::sqrt(static_cast<double>(s)));
}

RadialDirection radial_direction(float x, float y, float r) {
  // The default result has on_axis set; returning it here avoids dividing by zero.
  if (r == 0.0f) return {};
  return {y / r, x / r, false};
}

}  // namespace cavmap
