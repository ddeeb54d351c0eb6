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

}  // namespace

TrackerViewFigures tracker_view(const MapSubject& subject, double beam_radius_cm,
                                bool below_radius) {
  const MapMesh& mesh = subject.mesh;
  const TableGrid& table = subject.table;
  const MapField& field = subject.field;
  // The planes by increasing z.
  std::array<int, map_planes> order{};
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&mesh](int a, int b) {
    return mesh.z[static_cast<std::size_t>(a)] < mesh.z[static_cast<std::size_t>(b)];
  });
  std::array<double, map_planes> z_axis{};
  for (int n = 0; n < map_planes; ++n) {
    z_axis[static_cast<std::size_t>(n)] = mesh.z[static_cast<std::size_t>(order[static_cast<std::size_t>(n)])];
  }
  std::array<double, map_columns> x_axis{};
  std::array<double, map_rows> y_axis{};
  for (int n = 0; n < map_columns; ++n) x_axis[static_cast<std::size_t>(n)] = mesh.x[static_cast<std::size_t>(n)];
  for (int n = 0; n < map_rows; ++n) y_axis[static_cast<std::size_t>(n)] = mesh.y[static_cast<std::size_t>(n)];
  // The map read linearly between its eight points around a node. All six components of a
  // point are summed (BZ, always 0 in a map, is not used), which lets the compiler add them
  // in pairs; each component's sum keeps its order, corner by corner.
  const float* const points = field.values.data();
  constexpr std::size_t plane_size = static_cast<std::size_t>(map_rows) * map_columns * map_components;
  const auto read_between_points = [&](const Place& column, const Place& row, const Place& plane,
                                       std::array<double, 6>& out) {
    double sums[map_components] = {};
    const std::size_t corner = MapField::at(0, row.cell, column.cell);
    for (int dz = 0; dz < 2; ++dz) {
      const double wz = dz ? plane.fraction : 1 - plane.fraction;
      const float* in_plane =
          points + static_cast<std::size_t>(order[static_cast<std::size_t>(plane.cell + dz)]) * plane_size + corner;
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
  };

  // The radial lines up to the last one the conversion interpolates towards, every
  // longitudinal one within the map's z range.
  const int lines = std::max(std::min(mesh.index.LMAX - table.index().LMIN + 1, table.nr), 1);
  const double tolerance = 0.1 * std::fabs(static_cast<double>(table.DZ()));
  std::vector<int> ks;
  std::vector<Place> planes_of;  // where each node's z lies among the planes
  for (int k = 0; k < table.nz; ++k) {
    const double z = table.node_z(k);
    if (z >= z_axis.front() - tolerance && z <= z_axis.back() + tolerance) {
      ks.push_back(k);
      planes_of.push_back(place_on(z_axis, std::clamp(z, z_axis.front(), z_axis.back())));
    }
  }
  const double emax = table.EMAX();
  const double force_scale[3] = {1.0, 1.0, impedance_of_free_space / mega};  // H as Z0 H, in MV/m
  const double turn = mesh.side == 1 ? -1.0 : 1.0;
  const double last_r = table.node_r(std::min(lines, table.nr) - 1);
  // The last radial line may lie a little beyond XAPER (a tenth of a spacing, as the
  // conversion counts it); the map holds that line's values out to its edge, so the rows
  // reach its nodes as far as they overhang, and a rounding more.
  const double xaper = mesh.xaper;
  const double overhang = std::max(last_r - xaper, 0.0) + 1e-6 * xaper;
  const double reach_low = y_axis.front() - overhang;
  const double reach_high = y_axis.back() + overhang;
  const char* names[3] = {"Er", "Ez", "H"};
  const std::vector<double>* planes[3] = {&table.ER, &table.EZ, &table.H};

  TrackerViewFigures figures;
  figures.beam_radius_cm = beam_radius_cm;
  figures.beam_below_radius = below_radius;
  const double rounding = 1e-6 * std::fabs(static_cast<double>(table.DR()));
  const double beam_reach = below_radius ? beam_radius_cm - rounding : beam_radius_cm + rounding;
  double squares = 0.0;
  long count = 0;
  double beam_squares = 0.0;
  long beam_count = 0;
  long with_field = 0;
  long all_nodes = 0;
  // What depends on the node alone, the same from every azimuth: its z and whether it
  // carries field.
  const std::size_t line_nodes = ks.size();
  std::vector<double> node_z(line_nodes);
  for (std::size_t n = 0; n < line_nodes; ++n) {
    node_z[n] = std::clamp(table.node_z(ks[n]), z_axis.front(), z_axis.back());
  }
  std::vector<char> node_field(static_cast<std::size_t>(lines) * line_nodes);
  for (int l = 0; l < lines; ++l) {
    for (std::size_t n = 0; n < line_nodes; ++n) {
      const std::size_t at = static_cast<std::size_t>(l) * line_nodes + n;
      node_field[at] = table.carries_field(l, ks[n]);
    }
  }
  // The largest difference of an azimuth, kept as plain numbers while the nodes are walked
  // and made a TrackerLargest once per azimuth.
  struct Worst {
    double largest;
    int component;
    double r;
    double z;
    double seen;
    double expected;
  };
  const auto largest_of = [&](const Worst& w, int step) {
    const auto c = static_cast<std::size_t>(w.component);
    return TrackerLargest{w.largest, names[c], w.r, w.z, 360.0 * step / tracker_azimuths,
                          w.seen * force_scale[c], w.expected * force_scale[c],
                          w.z >= z_axis.back() - tolerance};
  };
  std::array<double, 6> values{};
  for (int step = 0; step < tracker_azimuths; ++step) {
    const double azimuth = 2 * pi * step / tracker_azimuths;
    const double cosine = std::cos(azimuth);
    const double sine = std::sin(azimuth);
    double worst = -1.0;
    Worst candidate{};
    bool candidate_found = false;
    bool candidate_used = false;
    double beam_worst = -1.0;
    Worst beam_candidate{};
    bool beam_found = false;
    std::optional<TrackerAxis> axis;
    double axis_worst = -1.0;
    bool axis_used = false;
    for (int l = 0; l < lines; ++l) {
      const double r = table.node_r(l);
      const Place column = place_on(x_axis, r * cosine);
      const Place row = place_on(y_axis, r * sine);
      const double y = r * sine;
      const bool reached = y >= reach_low && y <= reach_high;
      for (std::size_t n = 0; n < line_nodes; ++n) {
        const std::size_t node = static_cast<std::size_t>(l) * line_nodes + n;
        const double z = node_z[n];
        const bool field_here = node_field[node] != 0;
        if (step == 0) {
          ++all_nodes;
          with_field += field_here;
        }
        const bool used = field_here && reached;
        const bool in_beam = used && r <= beam_reach;
        if (in_beam && step == 0) ++figures.beam_nodes;
        if (field_here && !reached) ++figures.outside;
        // A node left out counts no difference, so the map is read there only where the axis
        // figure may show it.
        if (used || (l == 0 && step == 0)) {
          read_between_points(column, row, planes_of[n], values);
        } else {
          values.fill(0.0);
        }
        const double seen[3] = {turn * (values[0] * cosine + values[1] * sine), values[2],
                                -values[3] * sine + values[4] * cosine};
        for (int c = 0; c < 3; ++c) {
          const double expected = (*planes[c])[table.at(l, ks[n])] / emax;
          const double difference = used ? (seen[c] - expected) * force_scale[c] : 0.0;
          if (used) {
            squares += difference * difference;
          }
          if (in_beam) {
            beam_squares += difference * difference;
            if (std::fabs(difference) > beam_worst) {
              beam_worst = std::fabs(difference);
              beam_found = true;
              beam_candidate = {std::fabs(difference), c, r, z, seen[c], expected};
            }
          }
          if (std::fabs(difference) > worst) {
            worst = std::fabs(difference);
            candidate_found = true;
            candidate_used = used;
            candidate = {std::fabs(difference), c, r, z, seen[c], expected};
          }
          if (c == 1 && l == 0 && step == 0) {
            const double on_axis = used ? difference : 0.0;
            if (std::fabs(on_axis) > axis_worst) {
              axis_worst = std::fabs(on_axis);
              axis = TrackerAxis{std::fabs(on_axis), z, seen[1], expected};
            }
          }
        }
        if (used) count += 3;
        if (in_beam) beam_count += 3;
        if (used && l == 0) axis_used = true;
      }
    }
    if (candidate_found && candidate_used &&
        (!figures.largest || candidate.largest > figures.largest->largest)) {
      figures.largest = largest_of(candidate, step);
    }
    if (beam_found &&
        (!figures.largest_beam || beam_candidate.largest > figures.largest_beam->largest)) {
      figures.largest_beam = largest_of(beam_candidate, step);
    }
    // The table's line of nodes on the axis, where any of them is compared.
    if (step == 0 && table.node_r(0) == 0.0 && axis_used) figures.axis = axis;
  }
  figures.nodes = with_field;
  figures.without_field = all_nodes - with_field;
  figures.rms = count > 0 ? std::sqrt(squares / static_cast<double>(count)) : 0.0;
  figures.rms_beam = beam_count > 0 ? std::sqrt(beam_squares / static_cast<double>(beam_count)) : 0.0;
  return figures;
}

}  // namespace cavmap
