/*
 * Measures how closely a map's values follow those the conversion makes from the table, over the
 * points within XAPER. The layout hands over each plane as it is made, and a tally compares it at
 * once, so the comparison needs no second full map. The tally keeps only the worst difference of E
 * and of B with its place, and turns these into figures after the last plane. The same path serves
 * the search for another side or offset that the map does match.
 */
#include "check/sections/faithfulness.h"

#include <algorithm>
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

namespace {

// The comparison of the map with the conversion's, one plane after another: the largest
// difference of E and of B, and the largest |BX| or |BY| of the conversion's map, which B's
// is measured by.
class FaithfulnessTally {
 public:
  explicit FaithfulnessTally(const MapField& field) : field_(field) {}

  // `made` holds one plane only, while field_ holds them all, so the plane number enters the index
  // into the map but not the one into `made`.
  void plane(const MapMesh& mesh, int plane, const float* made) {
    // A flag of its own, since within_ may rightly stay empty. The list is built from the first
    // plane's mesh and used for all later planes.
    if (!looked_within_) {
      // The values at the places named when no point lies within XAPER.
      table_[0] = made[0];
      table_[1] = made[3];
      for (int row = 0; row < map_rows; ++row) {
        for (int column = 0; column < map_columns; ++column) {
          if (mesh.within(row, column)) within_.push_back(row * map_columns + column);
        }
      }
      looked_within_ = true;
    }
    for (const int n : within_) {
      const std::size_t first = (static_cast<std::size_t>(plane) * points_per_plane +
                                 static_cast<std::size_t>(n)) *
                                map_components;
      const float* expected = made + static_cast<std::size_t>(n) * map_components;
      for (int component = 0; component < map_components; ++component) {
        const std::size_t at = first + static_cast<std::size_t>(component);
        const double value = expected[component];
        // Components 3 and 4 are BX and BY. BZ is compared below but takes no part in the scale.
        if (component == 3 || component == 4) b_scale_ = std::max(b_scale_, std::fabs(value));
        double difference = static_cast<double>(field_.values[at]) - value;
        // A NaN compares false with everything and would pass unnoticed; as infinity it becomes
        // the worst difference, and the first such value keeps its place.
        if (!std::isfinite(difference)) difference = std::numeric_limits<double>::infinity();
        const int part = component < 3 ? 0 : 1;
        if (std::fabs(difference) > worst_[part]) {
          worst_[part] = std::fabs(difference);
          where_[part] = at;
          table_[part] = expected[component];
        }
      }
    }
  }

  FaithfulnessFigures figures(const MapMesh& mesh) const {
    FaithfulnessFigures figures;
    figures.points = static_cast<long>(within_.size()) * map_planes;
    figures.largest_b = b_scale_;
    // E is already a fraction of EMAX and needs no scale. A conversion without BX or BY would give
    // a division by zero, so B's difference then stays absolute.
    const double scales[2] = {1.0, b_scale_ != 0.0 ? b_scale_ : 1.0};
    for (int part = 0; part < 2; ++part) {
      const std::size_t at = where_[part];
      // Undoes the index made in plane(): the component runs fastest, then column, row and plane.
      // With 39 columns, point 80 of a plane is row 2, column 2. The column needs no reduction by
      // plane first, as a plane holds whole rows.
      const int component = static_cast<int>(at % map_components);
      const std::size_t point = at / map_components;
      const int plane = static_cast<int>(point / points_per_plane);
      const int row = static_cast<int>(point % points_per_plane / map_columns);
      const int column = static_cast<int>(point % map_columns);
      LargestDifference& largest = part == 0 ? figures.e : figures.b;
      largest.largest = worst_[part] / scales[part];
      largest.component = component_names[component];
      largest.map = field_.values[at];
      largest.table = table_[part];
      largest.at = point_place(mesh, plane, row, column);
    }
    return figures;
  }

 private:
  // Held by reference: the field must outlive the tally.
  const MapField& field_;
  std::vector<int> within_;  // row * 39 + column of the points within XAPER
  bool looked_within_ = false;
  double b_scale_ = 0.0;
  // Below any real difference, so the first point compared is recorded even when it agrees
  // exactly. A largest that is still negative means no point was compared.
  double worst_[2] = {-1.0, -1.0};
  std::size_t where_[2] = {0, 3};  // the value's place in the map's values
  float table_[2] = {0.0f, 0.0f};  // the conversion's value there
};

}  // namespace

FaithfulLayout lay_out_faithfully(const MapField& field, const CheckedTable& table, int side,
                                  float offset) {
  FaithfulnessTally tally(field);
  FaithfulLayout layout;
  layout.made = lay_out_map(table, side, offset, [&tally](const MapMesh& mesh, int plane, const float* made) {
    tally.plane(mesh, plane, made);
  });
  // Without a mesh the figures keep their zeros, which faithful() would accept, so callers must
  // look at made.mesh first.
  if (layout.made.mesh) layout.figures = tally.figures(*layout.made.mesh);
  return layout;
}

bool faithful(const FaithfulnessFigures& figures, double limit) {
  return figures.e.largest <= limit && figures.b.largest <= limit;
}

std::optional<SettingMatch> matching_setting(const MapSubject& subject, double limit) {
  const MapMesh& mesh = subject.mesh;
  // For side -1 and offset 2 the order is (1, 2), (-1, 0), (1, 0); with no offset only (1, 0). The
  // first match wins, and each try lays out a whole map.
  std::vector<std::pair<int, float>> tried = {{-mesh.side, mesh.offset}};
  if (mesh.offset != 0.0f) {
    tried.emplace_back(mesh.side, 0.0f);
    tried.emplace_back(-mesh.side, 0.0f);
  }
  for (const auto& [side, offset] : tried) {
    const FaithfulLayout other = lay_out_faithfully(subject.field, subject.table, side, offset);
    if (other.made.mesh && faithful(other.figures, limit)) {
      return SettingMatch{side, offset};
    }
  }
  return std::nullopt;
}

}  // namespace cavmap
