/*
 * Measures how far a map's values lie from those expected from its table, over the points within
 * XAPER, and looks for another side or offset that fits the map. The comparison comes down to one
 * worst place for E and one for B, both held to a single limit. The search puts each alternative
 * mesh through the same comparison and limit.
 */
#include "check/faithfulness.h"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace cavmap {

PointPlace point_place(const MapMesh& mesh, int plane, int row, int column) {
  return {plane,
          row,
          column,
          mesh.x[static_cast<std::size_t>(column)],
          mesh.y[static_cast<std::size_t>(row)],
          mesh.z[static_cast<std::size_t>(plane)],
          mesh.radius(row, column)};
}

FaithfulnessFigures faithfulness(const MapField& field, const MapMesh& mesh) {
  FaithfulnessFigures figures;
  std::vector<int> within;  // row * 39 + column of the points within XAPER
  for (int row = 0; row < map_rows; ++row) {
    for (int column = 0; column < map_columns; ++column) {
      if (mesh.within(row, column)) within.push_back(row * map_columns + column);
    }
  }
  figures.points = static_cast<long>(within.size()) * map_planes;
  // One pass over the points: the largest difference of E and of B, and the largest |BX| or
  // |BY| of the table's map, which B's is measured by.
  double b_scale = 0.0;
  // Below any real difference, so the first point compared sets a place even where the two maps
  // agree exactly.
  double worst[2] = {-1.0, -1.0};
  std::size_t where[2] = {0, 3};  // the value's place in the map's values
  for (int plane = 0; plane < map_planes; ++plane) {
    for (const int n : within) {
      const std::size_t first = (static_cast<std::size_t>(plane) * points_per_plane +
                                 static_cast<std::size_t>(n)) *
                                map_components;
      for (int component = 0; component < map_components; ++component) {
        const std::size_t at = first + static_cast<std::size_t>(component);
        const double expected = mesh.expected[at];
        if (component == 3 || component == 4) b_scale = std::max(b_scale, std::fabs(expected));
        double difference = static_cast<double>(field.values[at]) - expected;
        // A NaN would lose the comparison below and pass unnoticed; as infinity it becomes the
        // largest difference.
        if (!std::isfinite(difference)) difference = std::numeric_limits<double>::infinity();
        const int part = component < 3 ? 0 : 1;
        if (std::fabs(difference) > worst[part]) {
          worst[part] = std::fabs(difference);
          where[part] = at;
        }
      }
    }
  }
  figures.largest_b = b_scale;
  // E stays an absolute difference, while B is relative: 0.002 off where the largest is 0.5 gives
  // 0.004. A table map without BX or BY keeps B absolute, avoiding a division by zero.
  const double scales[2] = {1.0, b_scale != 0.0 ? b_scale : 1.0};
  for (int part = 0; part < 2; ++part) {
    const std::size_t at = where[part];
    // Undoes the index made above: 18514 is component 4 of point 3085, so plane 2, row 1, column
    // 4. The column needs no reduction by plane because a plane holds whole rows.
    const int component = static_cast<int>(at % map_components);
    const std::size_t point = at / map_components;
    const int plane = static_cast<int>(point / points_per_plane);
    const int row = static_cast<int>(point % points_per_plane / map_columns);
    const int column = static_cast<int>(point % map_columns);
    LargestDifference& largest = part == 0 ? figures.e : figures.b;
    largest.largest = worst[part] / scales[part];
    largest.component = component_names[component];
    largest.map = field.values[at];
    largest.table = mesh.expected[at];
    largest.at = point_place(mesh, plane, row, column);
  }
  return figures;
}

bool faithful(const FaithfulnessFigures& figures, double limit) {
  return figures.e.largest <= limit && figures.b.largest <= limit;
}

std::optional<SettingMatch> matching_setting(const MapSubject& subject, double limit) {
  const MapMesh& mesh = subject.mesh;
  // The map's own setting is left out. For side -1 and offset 0.5 the order is (1, 0.5), (-1, 0),
  // (1, 0), and the first that fits is returned.
  std::vector<std::pair<int, float>> tried = {{-mesh.side, mesh.offset}};
  if (mesh.offset != 0.0f) {
    tried.emplace_back(mesh.side, 0.0f);
    tried.emplace_back(-mesh.side, 0.0f);
  }
  for (const auto& [side, offset] : tried) {
    const MeshMade other = lay_out_map(subject.table, side, offset);
    if (other.mesh && faithful(faithfulness(subject.field, *other.mesh), limit)) {
      return SettingMatch{side, offset};
    }
  }
  return std::nullopt;
}

}  // namespace cavmap
