#include "check/sections/axis_gain.h"

#include <algorithm>
#include <cmath>

namespace cavmap {
namespace {

constexpr double metres_per_cm = 0.01;

CrestFigures crest_of(const AxisField& line, double amplitude, double frequency_mhz,
                      const std::optional<Particle>& particle,
                      const std::shared_ptr<StepBudget>& budget) {
  return AxisTracker(line, frequency_mhz, particle, budget).crest(amplitude);
}

TrackedPair tracked_pair(const AxisLines& lines, double amplitude, double frequency_mhz,
                         const std::optional<Particle>& particle,
                         const std::shared_ptr<StepBudget>& budget) {
  TrackedPair pair;
  pair.map = crest_of(lines.map, amplitude, frequency_mhz, particle, budget);
  pair.table = crest_of(lines.table, amplitude, frequency_mhz, particle, budget);
  if (pair.map.gains && pair.table.gains) {
    pair.gain_difference = pair.table.gain_mev != 0.0
                               ? (pair.map.gain_mev - pair.table.gain_mev) / std::fabs(pair.table.gain_mev)
                               : 0.0;
    const double most = pair.table.gain_mev / pair.table.transit_time_factor;  // |q| V0
    pair.gain_difference_of_v0 =
        pair.table.transit_time_factor != 0.0 ? (pair.map.gain_mev - pair.table.gain_mev) / most : 0.0;
    pair.crest_phase_difference_deg =
        wrapped_phase_deg(pair.map.crest_phase_deg - pair.table.crest_phase_deg);
  }
  return pair;
}

DriveFigures drive(const AxisField& line, double amplitude, const TrackingFrequency& frequency,
                   const std::optional<Particle>& particle, double wanted_gain_mev,
                   const std::optional<FieldStretch>& field_part,
                   const std::shared_ptr<StepBudget>& budget) {
  DriveFigures figures;
  figures.length_cm = line.s_cm.empty() ? 0.0 : line.s_cm.back() - line.s_cm.front();
  figures.v0_mv = amplitude * absolute_integral_cm(line) * metres_per_cm;
  figures.field_part = field_part;
  const double averaged_over =
      field_part ? field_part->to_s_cm - field_part->from_s_cm : figures.length_cm;
  figures.e0_mv_per_m = averaged_over > 0.0 ? figures.v0_mv / (averaged_over * metres_per_cm) : 0.0;
  figures.beta = particle ? entry_beta(*particle) : 1.0;
  if (frequency.mhz) {
    figures.constant_velocity_t =
        constant_velocity_transit_time(line, *frequency.mhz, figures.beta);
    const AxisTracker tracker(line, *frequency.mhz, particle, budget);
    figures.crest = tracker.crest(amplitude);
    if (figures.crest->tracked) {
      figures.amplitude = tracker.amplitude_for_gain(wanted_gain_mev);
    } else {  // the same phases again, and more: not tracked either
      AmplitudeFigures none;
      none.tracked = false;
      none.why = figures.crest->why;
      figures.amplitude = none;
    }
  }
  return figures;
}

}  // namespace

AxisLines axis_lines(const MapSubject& subject) {
  const MapMesh& mesh = subject.mesh;
  const CheckedTable& table = subject.table;
  const int row = mesh.axis_row;
  const int column = mesh.axis_column;
  AxisLines lines;
  // The map's planes in the file's order, the order the tracker meets them.
  for (int plane = 0; plane < map_planes; ++plane) {
    lines.map.s_cm.push_back(std::fabs(static_cast<double>(mesh.z[static_cast<std::size_t>(plane)]) -
                                       static_cast<double>(mesh.z[0])));
    lines.map.m.push_back(subject.field(plane, row, column, 2));
  }
  // The table along the same line: its nodes interpolated in r, over the map's range (the
  // last plane may fall short of the last node by a rounding: a tenth of a spacing decides,
  // as it does for the conversion's bounds), in the same order.
  const RadialLine line = radial_line(table, mesh.radius(row, column));
  const double emax = table.EMAX();
  const double length = lines.map.s_cm.back();
  const double tolerance = 0.1 * std::fabs(static_cast<double>(table.DZ()));
  std::vector<std::pair<double, double>> nodes;
  for (int k = 0; k < table.nz; ++k) {
    const double s = s_of_table_z(mesh, table.node_z(k));
    if (s < -tolerance || s > length + tolerance) continue;
    const double ez = line.ez(table, k);
    nodes.emplace_back(std::clamp(s, 0.0, length), emax != 0.0 ? ez / emax : 0.0);
  }
  std::stable_sort(nodes.begin(), nodes.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [s, m] : nodes) {
    lines.table.s_cm.push_back(s);
    lines.table.m.push_back(m);
  }
  return lines;
}

AxisGain axis_gain(const AxisLines& lines, double emax, const TrackingFrequency& frequency,
                   const std::optional<Particle>& particle, std::shared_ptr<StepBudget> budget) {
  if (!budget) budget = std::make_shared<StepBudget>();
  AxisGain gain;
  gain.frequency = frequency;
  gain.particle = particle;
  gain.amplitude = std::fabs(emax);
  gain.speed_of_light_charge = charge_of(particle);
  if (!frequency.mhz || lines.map.s_cm.size() < 2 || lines.table.s_cm.size() < 2) return gain;
  // v = c for the particle's charge (its kind at v = c), +e without one.
  const std::optional<Particle> v_c =
      particle ? std::optional(at_light_speed(particle->kind)) : std::nullopt;
  gain.speed_of_light = tracked_pair(lines, gain.amplitude, *frequency.mhz, v_c, budget);
  if (particle && !particle->at_light_speed())
    gain.tracked = tracked_pair(lines, gain.amplitude, *frequency.mhz, particle, budget);
  return gain;
}

std::optional<FieldStretch> field_part_of_map(const TableShape& shape, int side, double length_cm) {
  if (!shape.axis_field_part) return std::nullopt;
  const AxisFieldPart& part = *shape.axis_field_part;
  // Side -1 runs from z min, side 1 from z max. The map's length is the single-precision
  // span of its planes: an end of the part within a rounding of it is the map's end.
  const double rounding = 1e-6 * std::max(1.0, length_cm);
  const auto snapped = [&](double s) {
    if (std::fabs(s) <= rounding) return 0.0;
    if (std::fabs(s - length_cm) <= rounding) return length_cm;
    return std::clamp(s, 0.0, length_cm);
  };
  if (side == 1) {
    return FieldStretch{snapped(length_cm - part.to_cm), snapped(length_cm - part.from_cm)};
  }
  return FieldStretch{snapped(part.from_cm), snapped(part.to_cm)};
}

HalfAndCell half_and_cell(const AxisField& map_line, int side, double emax,
                          const TrackingFrequency& frequency,
                          const std::optional<Particle>& particle, double wanted_gain_mev,
                          const TableShape& shape, std::shared_ptr<StepBudget> budget) {
  if (!budget) budget = std::make_shared<StepBudget>();
  HalfAndCell figures;
  const double amplitude = std::fabs(emax);
  const double length = map_line.s_cm.empty() ? 0.0 : map_line.s_cm.back();
  figures.half = drive(map_line, amplitude, frequency, particle, wanted_gain_mev,
                       field_part_of_map(shape, side, length), budget);
  figures.cell_obstacle = shape.obstacle();
  if (figures.cell_obstacle == HalfCellObstacle::none) {
    // The cell: the side 1 map, then the side -1 map; the part that carries field (from the
    // mid-plane out to the distance d where the axis enters metal) is then mirrored about it.
    std::optional<FieldStretch> cell_part;
    if (shape.axis_field_part) {
      const double reach = std::min(shape.axis_field_part->to_cm, length);
      cell_part = FieldStretch{length - reach, length + reach};
    }
    figures.cell = drive(mirrored_cell(map_line, side), amplitude, frequency, particle,
                         wanted_gain_mev, cell_part, budget);
  }
  return figures;
}

}  // namespace cavmap
