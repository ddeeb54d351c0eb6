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
  double b_scale = 0.0;
  for (int plane = 0; plane < map_planes; ++plane) {
    for (int row = 0; row < map_rows; ++row) {
      for (int column = 0; column < map_columns; ++column) {
        if (!mesh.within(row, column)) continue;
        if (plane == 0) ++figures.points;
        for (int component = 3; component < 5; ++component) {
          b_scale = std::max(b_scale,
                             std::fabs(static_cast<double>(mesh.expected_value(plane, row, column, component))));
        }
      }
    }
  }
  figures.points *= map_planes;
  figures.largest_b = b_scale;
  const double scales[2] = {1.0, b_scale != 0.0 ? b_scale : 1.0};
  for (int part = 0; part < 2; ++part) {
    double worst = -1.0;
    int where[4] = {0, 0, 0, part * 3};
    for (int plane = 0; plane < map_planes; ++plane) {
      for (int row = 0; row < map_rows; ++row) {
        for (int column = 0; column < map_columns; ++column) {
          if (!mesh.within(row, column)) continue;
          for (int component = part * 3; component < part * 3 + 3; ++component) {
            double difference = static_cast<double>(field(plane, row, column, component)) -
                                 mesh.expected_value(plane, row, column, component);
            if (!std::isfinite(difference)) difference = std::numeric_limits<double>::infinity();
            if (std::fabs(difference) > worst) {
              worst = std::fabs(difference);
              where[0] = plane;
              where[1] = row;
              where[2] = column;
              where[3] = component;
            }
          }
        }
      }
    }
    LargestDifference& largest = part == 0 ? figures.e : figures.b;
    largest.largest = worst / scales[part];
    largest.component = component_names[where[3]];
    largest.map = field(where[0], where[1], where[2], where[3]);
    largest.table = mesh.expected_value(where[0], where[1], where[2], where[3]);
    largest.at = point_place(mesh, where[0], where[1], where[2]);
  }
  return figures;
}

bool faithful(const FaithfulnessFigures& figures, double limit) {
  return figures.e.largest <= limit && figures.b.largest <= limit;
}

std::optional<SettingMatch> matching_setting(const MapSubject& subject, double limit) {
  const MapMesh& mesh = subject.mesh;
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
