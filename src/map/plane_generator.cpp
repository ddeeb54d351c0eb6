#include "map/plane_generator.h"

#include <cstddef>
#include <vector>

#include "map/map_point.h"

namespace cavmap {

MeshPoints mesh_points(const OutputMesh& mesh) {
  MeshPoints points{};
  for (std::int32_t column = 1; column <= map_columns; ++column) {
    points.x[static_cast<std::size_t>(column - 1)] = column_x(mesh, column);
  }
  for (std::int32_t row = 0; row < map_rows; ++row) {
    points.y[static_cast<std::size_t>(row)] = row_y(mesh, row);
  }
  for (std::size_t row = 0; row < points.y.size(); ++row) {
    for (std::size_t column = 0; column < points.x.size(); ++column) {
      points.r[row * map_columns + column] = point_radius(points.x[column], points.y[row]);
    }
  }
  return points;
}

void for_each_plane(const FieldGrid& grid, const OutputMesh& mesh, std::int32_t ISIDE,
                    PlaneSink& sink) {
  const Index& bounds = mesh.bounds;
  const float EMAX = grid.EMAX;

  // A point's radius, and all that follows from it, is the same in every plane: it is worked
  // out once, in the order in which a plane's points are written.
  const MeshPoints points = mesh_points(mesh);
  std::vector<RadialPlace> radial(points_per_plane);
  std::vector<RadialDirection> directions(points_per_plane);
  for (std::size_t row = 0; row < points.y.size(); ++row) {
    for (std::size_t column = 0; column < points.x.size(); ++column) {
      const std::size_t n = row * map_columns + column;
      radial[n] = radial_place(bounds, points.r[n]);
      directions[n] = radial_direction(points.x[column], points.y[row], points.r[n]);
    }
  }
  NodeLines nodes(radial);
  const FusedMultiplyAdd fused_multiply_add = best_fused_multiply_add();
  std::vector<MapRecord> records(points_per_plane);

  for (std::int32_t place = 0; place < map_planes; ++place) {
    const std::int32_t plane = plane_at(place, ISIDE);
    sink.begin(place, plane);
    const float z = plane_z(mesh, mesh.ZMIN, plane);
    const LongitudinalPlace along = longitudinal_place(bounds, z);
    nodes.load(grid, along.K);
    // A row at a time, so that the cylindrical fields stay in a small array.
    for (std::size_t first = 0; first < radial.size(); first += map_columns) {
      std::array<CylindricalField, map_columns> fields;
      interpolate_points(nodes, along, std::span(radial).subspan(first, map_columns), fields,
                         fused_multiply_add);
      for (std::size_t column = 0; column < fields.size(); ++column) {
        records[first + column] =
            decompose(directions[first + column], fields[column], EMAX, ISIDE);
      }
    }
    sink.take({place, plane, z, records, radial, along});
  }
}

}  // namespace cavmap
