// The map being checked, worked out once and handed to every section of the report: the
// table it is checked against, the map's own values, where its points lie (laid out by the
// program's own functions for the side and offset), which of them interpolate the table,
// and the map this program makes from the table there.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "check/inputs/map_file.h"
#include "check/inputs/checked_table.h"
#include "grid/interp_kernel.h"
#include "map/output_mesh.h"
#include "map/plane_generator.h"

namespace cavmap {

// Where the points of a map lie for a table, side and offset, and what the conversion
// makes there.
struct MapMesh {
  int side = -1;
  float offset = 0.0f;  // the dipole offset (cm)
  OutputMesh mesh{};
  Index index{};  // the grid's bounds narrowed to the mapped region, as the interpolation uses them
  std::array<float, map_columns> x{};  // columns (cm)
  std::array<float, map_rows> y{};     // rows (cm), in the frame of the field
  std::array<float, map_planes> z{};   // planes in file order (cm, the table's coordinates)
  std::array<float, points_per_plane> r{};  // radius of each point, rows by columns
  float xaper = 0.0f;
  float z_step = 0.0f;
  int axis_row = 0;  // the mesh line nearest the axis
  int axis_column = 0;
  // Per point of the file ([plane * 1521 + row * 39 + column]): inside a cell of the table
  // and interpolated, rather than on or beyond the last grid lines in use; and taking its
  // value only from nodes that carry field.
  std::vector<unsigned char> interpolated;
  std::vector<unsigned char> in_field;

  static std::size_t point(int plane, int row, int column) {
    return static_cast<std::size_t>(plane) * points_per_plane +
           static_cast<std::size_t>(row) * map_columns + static_cast<std::size_t>(column);
  }
  float radius(int row, int column) const { return r[static_cast<std::size_t>(row * map_columns + column)]; }
  bool within(int row, int column) const { return radius(row, column) <= xaper; }
};

// s, the map's own coordinate, of a place given by the table's z: 0 at the map's first plane
// and growing in the order of the file's planes (z - z min for side -1, z max - z for 1).
double s_of_table_z(double first_plane_z_cm, double last_plane_z_cm, double z_cm);
double s_of_table_z(const MapMesh& mesh, double z_cm);

// The mesh, or why the conversion would build no map for this table (one line, the
// conversion's own words).
struct MeshMade {
  std::optional<MapMesh> mesh;
  std::string fault;
};
// The map the conversion writes for this table, side and offset, made by the conversion's
// own plane generator plane by plane in file order; each plane (its points' six components,
// rows by columns) is handed to `take` with the mesh as it is made, and not kept.
using MapPlaneTaker = std::function<void(const MapMesh& mesh, int plane, const float* values)>;
MeshMade lay_out_map(const CheckedTable& table, int side, float offset,
                     const MapPlaneTaker& take = {});

// Everything a section needs.
struct MapSubject {
  const MapField& field;
  const CheckedTable& table;
  const MapMesh& mesh;
  std::optional<double> frequency_mhz;  // given, recorded or stated
};

}  // namespace cavmap
