// The one construction of the map's records: the points of the Cartesian mesh, plane by plane
// in the order of the file, their fields interpolated on the grid and turned into the six
// Cartesian components. The conversion writes the planes; the check compares them.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "grid/field_grid.h"
#include "grid/interp_kernel.h"
#include "map/map_record.h"
#include "map/output_mesh.h"
#include "map_layout/map_size.h"

namespace cavmap {

inline constexpr std::int32_t points_per_plane = map_columns * map_rows;

// Where the points of one plane lie, the same in every plane: the columns' x, the rows' y
// (the dipole offset included) and each point's radius, rows by columns, in cm.
struct MeshPoints {
  std::array<float, map_columns> x;
  std::array<float, map_rows> y;
  std::array<float, points_per_plane> r;
};
MeshPoints mesh_points(const OutputMesh& mesh);

// The number (1..99) of the plane at `place` (0..98) in the file: the downstream half
// (ISIDE -1) runs from 1 to 99, the upstream half (ISIDE 1) from 99 down to 1.
inline std::int32_t plane_at(std::int32_t place, std::int32_t ISIDE) {
  return ISIDE == 1 ? map_planes - place : place + 1;
}

// One plane as made: its records and where on the grid its points were interpolated.
struct MapPlane {
  std::int32_t place;                   // 0..98, in the order of the file
  std::int32_t plane;                   // its number, 1..99
  float z;                              // cm, in the coordinates of the table
  std::span<const MapRecord> records;   // points_per_plane, rows by columns
  std::span<const RadialPlace> radial;  // each point's radial cell, the same in every plane
  const LongitudinalPlace& along;       // the plane's longitudinal cell
};

class PlaneSink {
 public:
  virtual ~PlaneSink() = default;
  // Before any point of the plane is computed.
  virtual void begin(std::int32_t place, std::int32_t plane) = 0;
  // The plane as made; its spans hold only until this returns.
  virtual void take(const MapPlane& plane) = 0;
};

// Makes the 99 planes of the map on the grid for the mesh and side, in the order of the
// file, and hands each to the sink: begin, then take, once per plane.
void for_each_plane(const FieldGrid& grid, const OutputMesh& mesh, std::int32_t ISIDE,
                    PlaneSink& sink);

}  // namespace cavmap
