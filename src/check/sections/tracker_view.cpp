#include "check/sections/tracker_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <vector>

#include "check/numerics/physical_constants.h"

namespace cavmap {
namespace {

constexpr double mega = 1e6;
constexpr const char* component_names_rzh[3] = {"Er", "Ez", "H"};
constexpr double force_scale[3] = {1.0, 1.0, impedance_of_free_space / mega};  // H as Z0 H, in MV/m

// The cell and fraction of a value on an increasing axis, held within its ends.
struct Place {
  int cell;
  double fraction;
};

template <std::size_t N>
Place place_on(const std::array<double, N>& axis, double value) {
  value = std::clamp(value, axis.front(), axis.back());
  const auto above = std::upper_bound(axis.begin(), axis.end(), value);
  int cell = static_cast<int>(above - axis.begin()) - 1;
  cell = std::clamp(cell, 0, static_cast<int>(N) - 2);
  const auto c = static_cast<std::size_t>(cell);
  return {cell, (value - axis[c]) / (axis[c + 1] - axis[c])};
}

// The map's axes as a tracker reads them: columns, rows, and the planes by increasing z
// with the place of each in the file.
struct TrackerAxes {
  std::array<int, map_planes> order{};  // file plane of the n-th plane by z
  std::array<double, map_planes> z{};
  std::array<double, map_columns> x{};
  std::array<double, map_rows> y{};
};

TrackerAxes tracker_axes(const MapMesh& mesh) {
  TrackerAxes axes;
  std::iota(axes.order.begin(), axes.order.end(), 0);
  std::stable_sort(axes.order.begin(), axes.order.end(), [&mesh](int a, int b) {
    return mesh.z[static_cast<std::size_t>(a)] < mesh.z[static_cast<std::size_t>(b)];
  });
  for (int n = 0; n < map_planes; ++n) {
    axes.z[static_cast<std::size_t>(n)] =
        mesh.z[static_cast<std::size_t>(axes.order[static_cast<std::size_t>(n)])];
  }
  for (int n = 0; n < map_columns; ++n)
    axes.x[static_cast<std::size_t>(n)] = mesh.x[static_cast<std::size_t>(n)];
  for (int n = 0; n < map_rows; ++n)
    axes.y[static_cast<std::size_t>(n)] = mesh.y[static_cast<std::size_t>(n)];
  return axes;
}

// The map read linearly between its eight points around a place. All six components of a
// point are summed (BZ, always 0 in a map, is not used), which lets the compiler add them
// in pairs; each component's sum keeps its order, corner by corner.
void read_between_points(const MapField& field, const TrackerAxes& axes, const Place& column,
                         const Place& row, const Place& plane, std::array<double, 6>& out) {
  constexpr std::size_t plane_size =
      static_cast<std::size_t>(map_rows) * map_columns * map_components;
  const float* const points = field.values.data();
  double sums[map_components] = {};
  const std::size_t corner = MapField::at(0, row.cell, column.cell);
  for (int dz = 0; dz < 2; ++dz) {
    const double wz = dz ? plane.fraction : 1 - plane.fraction;
    const float* in_plane =
        points +
        static_cast<std::size_t>(axes.order[static_cast<std::size_t>(plane.cell + dz)]) *
            plane_size +
        corner;
    for (int dy = 0; dy < 2; ++dy) {
      const double wy = dy ? row.fraction : 1 - row.fraction;
      const float* in_row = in_plane + static_cast<std::size_t>(dy) * map_columns * map_components;
      for (int dx = 0; dx < 2; ++dx) {
        const double wx = dx ? column.fraction : 1 - column.fraction;
        const double w = wz * wy * wx;
        const float* values = in_row + static_cast<std::size_t>(dx) * map_components;
        for (int c = 0; c < map_components; ++c) sums[c] += w * values[c];
      }
    }
  }
  for (int c = 0; c < map_components; ++c) out[static_cast<std::size_t>(c)] = sums[c];
}

// The table's nodes the map is compared at: the radial lines up to the last one the
// conversion interpolates towards, every longitudinal one within the map's z range; what
// depends on the node alone (its z among the planes, whether it carries field), the same
// from every azimuth; and how far beyond the rows a node may lie and still be reached.
struct ComparedNodes {
  int lines = 0;
  std::vector<int> ks;          // the table's longitudinal lines within the map
  std::vector<Place> plane_of;  // where each one's z lies among the planes
  std::vector<double> z;        // its z, held within the planes
  std::vector<char> field;      // [l * ks.size() + n]: the node carries field
  double tolerance = 0.0;       // a tenth of a z spacing
  double reach_low = 0.0;
  double reach_high = 0.0;

  bool carries_field(int l, std::size_t n) const {
    return field[static_cast<std::size_t>(l) * ks.size() + n] != 0;
  }
};

ComparedNodes compared_nodes(const MapSubject& subject, const TrackerAxes& axes) {
  const MapMesh& mesh = subject.mesh;
  const CheckedTable& table = subject.table;
  ComparedNodes nodes;
  nodes.lines = std::max(std::min(mesh.index.LMAX - table.index().LMIN + 1, table.nr), 1);
  nodes.tolerance = 0.1 * std::fabs(static_cast<double>(table.DZ()));
  for (int k = 0; k < table.nz; ++k) {
    const double z = table.node_z(k);
    if (z >= axes.z.front() - nodes.tolerance && z <= axes.z.back() + nodes.tolerance) {
      nodes.ks.push_back(k);
      nodes.plane_of.push_back(place_on(axes.z, std::clamp(z, axes.z.front(), axes.z.back())));
    }
  }
  for (const int k : nodes.ks)
    nodes.z.push_back(std::clamp(table.node_z(k), axes.z.front(), axes.z.back()));
  nodes.field.resize(static_cast<std::size_t>(nodes.lines) * nodes.ks.size());
  for (int l = 0; l < nodes.lines; ++l) {
    for (std::size_t n = 0; n < nodes.ks.size(); ++n) {
      nodes.field[static_cast<std::size_t>(l) * nodes.ks.size() + n] =
          table.carries_field(l, nodes.ks[n]);
    }
  }
  // The last radial line may lie a little beyond XAPER (a tenth of a spacing, as the
  // conversion counts it); the map holds that line's values out to its edge, so the rows
  // reach its nodes as far as they overhang, and a rounding more.
  const double last_r = table.node_r(std::min(nodes.lines, table.nr) - 1);
  const double xaper = mesh.xaper;
  const double overhang = std::max(last_r - xaper, 0.0) + 1e-6 * xaper;
  nodes.reach_low = axes.y.front() - overhang;
  nodes.reach_high = axes.y.back() + overhang;
  return nodes;
}

// One component at one node from one azimuth: the map's value, the table's, and their
// difference in MV/m of EMAX (0 where the node is not compared).
struct Comparison {
  int component;
  double r;
  double z;
  double seen;
  double expected;
  double difference;
};

// The rms and the largest difference over the comparisons it is given. The largest of an
// azimuth is kept as plain numbers while the nodes are walked and made a TrackerLargest
// once per azimuth; a node not compared may stand as the azimuth's largest (a difference
// of 0) but is then not taken.
class DifferenceTally {
 public:
  void add(const Comparison& comparison, bool compared) {
    const double difference = comparison.difference;
    if (compared) squares_ += difference * difference;
    if (std::fabs(difference) > worst_) {
      worst_ = std::fabs(difference);
      found_ = true;
      compared_ = compared;
      candidate_ = comparison;
    }
  }
  void count_node() { count_ += 3; }

  void end_azimuth(int step, double last_plane_z, double tolerance) {
    if (found_ && compared_ &&
        (!largest_ || std::fabs(candidate_.difference) > largest_->largest)) {
      const auto c = static_cast<std::size_t>(candidate_.component);
      largest_ = TrackerLargest{std::fabs(candidate_.difference),
                                component_names_rzh[c],
                                candidate_.r,
                                candidate_.z,
                                360.0 * step / tracker_azimuths,
                                candidate_.seen * force_scale[c],
                                candidate_.expected * force_scale[c],
                                candidate_.z >= last_plane_z - tolerance};
    }
    worst_ = -1.0;
    found_ = false;
    compared_ = false;
  }

  double rms() const {
    return count_ > 0 ? std::sqrt(squares_ / static_cast<double>(count_)) : 0.0;
  }
  const std::optional<TrackerLargest>& largest() const { return largest_; }

 private:
  double squares_ = 0.0;
  long count_ = 0;
  double worst_ = -1.0;
  bool found_ = false;
  bool compared_ = false;
  Comparison candidate_{};
  std::optional<TrackerLargest> largest_;
};

// Ez along the table's line of nodes on the axis, from the first azimuth: the largest
// difference, shown where any node of the line is compared.
class AxisTally {
 public:
  void add(const Comparison& comparison) {
    if (std::fabs(comparison.difference) > worst_) {
      worst_ = std::fabs(comparison.difference);
      axis_ = TrackerAxis{std::fabs(comparison.difference), comparison.z, comparison.seen,
                          comparison.expected};
    }
  }
  void compared() { used_ = true; }
  std::optional<TrackerAxis> figure(const CheckedTable& table) const {
    if (table.node_r(0) == 0.0 && used_) return axis_;
    return std::nullopt;
  }

 private:
  double worst_ = -1.0;
  bool used_ = false;
  std::optional<TrackerAxis> axis_;
};

}  // namespace

TrackerViewFigures tracker_view(const MapSubject& subject, double beam_radius_cm,
                                bool below_radius) {
  const CheckedTable& table = subject.table;
  const TrackerAxes axes = tracker_axes(subject.mesh);
  const ComparedNodes nodes = compared_nodes(subject, axes);
  const double emax = table.EMAX();
  const double turn = subject.mesh.side == 1 ? -1.0 : 1.0;
  const std::vector<double>* planes[3] = {&table.ER, &table.EZ, &table.H};

  TrackerViewFigures figures;
  figures.beam_radius_cm = beam_radius_cm;
  figures.beam_below_radius = below_radius;
  const double rounding = 1e-6 * std::fabs(static_cast<double>(table.DR()));
  const double beam_reach = below_radius ? beam_radius_cm - rounding : beam_radius_cm + rounding;
  DifferenceTally all_nodes;
  DifferenceTally beam;
  AxisTally axis;
  long node_count = 0;
  long with_field = 0;
  std::array<double, 6> values{};
  for (int step = 0; step < tracker_azimuths; ++step) {
    const double azimuth = 2 * pi * step / tracker_azimuths;
    const double cosine = std::cos(azimuth);
    const double sine = std::sin(azimuth);
    for (int l = 0; l < nodes.lines; ++l) {
      const double r = table.node_r(l);
      const Place column = place_on(axes.x, r * cosine);
      const Place row = place_on(axes.y, r * sine);
      const double y = r * sine;
      const bool reached = y >= nodes.reach_low && y <= nodes.reach_high;
      for (std::size_t n = 0; n < nodes.ks.size(); ++n) {
        const bool field_here = nodes.carries_field(l, n);
        const bool used = field_here && reached;
        const bool in_beam = used && r <= beam_reach;
        const bool on_axis_line = l == 0 && step == 0;
        if (step == 0) {
          ++node_count;
          with_field += field_here;
          if (in_beam) ++figures.beam_nodes;
        }
        if (field_here && !reached) ++figures.outside;
        // A node left out counts no difference, so the map is read there only where the axis
        // figure may show it.
        if (used || on_axis_line) {
          read_between_points(subject.field, axes, column, row, nodes.plane_of[n], values);
        } else {
          values.fill(0.0);
        }
        const double seen[3] = {turn * (values[0] * cosine + values[1] * sine), values[2],
                                -values[3] * sine + values[4] * cosine};
        for (int c = 0; c < 3; ++c) {
          const double expected = (*planes[c])[table.at(l, nodes.ks[n])] / emax;
          const double difference = used ? (seen[c] - expected) * force_scale[c] : 0.0;
          const Comparison comparison{c, r, nodes.z[n], seen[c], expected, difference};
          all_nodes.add(comparison, used);
          if (in_beam) beam.add(comparison, true);
          if (c == 1 && on_axis_line) axis.add(comparison);
        }
        if (used) all_nodes.count_node();
        if (in_beam) beam.count_node();
        if (used && on_axis_line) axis.compared();
      }
    }
    all_nodes.end_azimuth(step, axes.z.back(), nodes.tolerance);
    beam.end_azimuth(step, axes.z.back(), nodes.tolerance);
  }
  figures.nodes = with_field;
  figures.without_field = node_count - with_field;
  figures.rms = all_nodes.rms();
  figures.largest = all_nodes.largest();
  figures.rms_beam = beam.rms();
  figures.largest_beam = beam.largest();
  figures.axis = axis.figure(table);
  return figures;
}

}  // namespace cavmap
