#include "check/sections/transverse_kick.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <utility>

#include "check/numerics/physical_constants.h"
#include "check/sections/axis_gain.h"
#include "check/sections/tracker_view.h"

namespace cavmap {
namespace {

constexpr double metres_per_cm = 0.01;
constexpr int ex_component = 0;
constexpr int by_component = 4;  // holds H_y
constexpr double kRoundingLeft = 1e-6;

// The lower of the two mesh lines about a place, and the weight of the upper one.
std::pair<int, double> between(const float* lines, int count, double place) {
  int lower = 0;
  while (lower + 2 < count && lines[lower + 1] <= place) ++lower;
  const double width = static_cast<double>(lines[lower + 1]) - lines[lower];
  return {lower, width != 0.0 ? (place - lines[lower]) / width : 0.0};
}

// A line of one half made into the cell's line: the side 1 map, then the side -1 map, the
// mirrored half's values negated for an odd component (EX). The plane at the join is taken
// twice, so that a field that is not mirror-symmetric there steps.
AxisField cell_of(const AxisField& half, int side, bool odd) {
  AxisField cell;
  if (half.s_cm.empty()) return cell;
  const double length = half.s_cm.back();
  const double mirror = odd ? -1.0 : 1.0;
  const std::size_t n = half.s_cm.size();
  if (side == 1) {  // the map is the side 1 half: itself first, then its mirror image
    cell = half;
    for (std::size_t i = n; i-- > 0;) {
      cell.s_cm.push_back(2.0 * length - half.s_cm[i]);
      cell.m.push_back(mirror * half.m[i]);
    }
  } else {  // the map is the side -1 half: its mirror image first, then itself
    for (std::size_t i = n; i-- > 0;) {
      cell.s_cm.push_back(length - half.s_cm[i]);
      cell.m.push_back(mirror * half.m[i]);
    }
    for (std::size_t i = 0; i < n; ++i) {
      cell.s_cm.push_back(length + half.s_cm[i]);
      cell.m.push_back(half.m[i]);
    }
  }
  return cell;
}

// A line read at s, linear between its points, 0 outside them.
class LineReader {
 public:
  explicit LineReader(const AxisField& line) : line_(line) {}
  double at(double s) const {
    const std::vector<double>& points = line_.s_cm;
    if (points.size() < 2 || s < points.front() || s > points.back()) return 0.0;
    auto upper = std::upper_bound(points.begin(), points.end(), s);
    if (upper == points.end()) return line_.m.back();
    const std::size_t i = static_cast<std::size_t>(upper - points.begin()) - 1;
    const double width = points[i + 1] - points[i];
    const double weight = width > 0.0 ? (s - points[i]) / width : 0.0;
    return (1.0 - weight) * line_.m[i] + weight * line_.m[i + 1];
  }

 private:
  const AxisField& line_;
};

// The kick per offset of one off-axis line at v = c: the electric part q A Re(e^{i phi} F_E),
// the magnetic part -q sigma Z0 A Im(e^{i phi} F_H), F the Fourier integrals at k0.
// The Fourier integrals of a line's E_x and H_y at k0, the same at every phase.
struct LineIntegrals {
  std::complex<double> ex;
  std::complex<double> hy;
};

KickParts light_kick(const LineIntegrals& integrals, double amplitude, int charge, int sigma,
                     double phase_deg, double offset_cm) {
  const std::complex<double> turn = std::polar(1.0, phase_deg * radians_per_degree);
  const std::complex<double> e = turn * integrals.ex;
  const std::complex<double> h = turn * integrals.hy;
  KickParts kick;
  kick.electric = charge * amplitude * std::real(e) * metres_per_cm / offset_cm;
  kick.magnetic = -charge * sigma * impedance_of_free_space * 1e-6 * amplitude * std::imag(h) *
                  metres_per_cm / offset_cm;
  return kick;
}

template <typename Kicks>
double largest_of(const Kicks& kicks, double KickParts::*part) {
  double most = 0.0;
  for (const KickParts& kick : kicks) most = std::max(most, std::abs(kick.*part));
  return most;
}

}  // namespace

int sigma_of_ampere(double ampere_mhz) {
  return ampere_mhz < 0.0 ? 1 : -1;
}

OffAxisLines map_off_axis(const MapSubject& subject, double x_cm, bool cell) {
  const MapMesh& mesh = subject.mesh;
  const std::pair<int, double> across = between(mesh.x.data(), map_columns, x_cm);
  const std::pair<int, double> up = between(mesh.y.data(), map_rows, 0.0);
  const int column = across.first;
  const double x_weight = across.second;
  const int row = up.first;
  const double y_weight = up.second;
  OffAxisLines lines;
  for (int plane = 0; plane < map_planes; ++plane) {
    const double s =
        std::abs(static_cast<double>(mesh.z[static_cast<std::size_t>(plane)]) - mesh.z[0]);
    const auto read = [&](int component) {
      const auto value = [&](int r, int c) {
        return static_cast<double>(subject.field(plane, r, c, component));
      };
      const double below = (1 - x_weight) * value(row, column) + x_weight * value(row, column + 1);
      const double above =
          (1 - x_weight) * value(row + 1, column) + x_weight * value(row + 1, column + 1);
      return (1 - y_weight) * below + y_weight * above;
    };
    lines.ex.s_cm.push_back(s);
    lines.ex.m.push_back(read(ex_component));
    lines.hy.s_cm.push_back(s);
    lines.hy.m.push_back(read(by_component));
  }
  if (cell) {
    lines.ex = cell_of(lines.ex, mesh.side, true);
    lines.hy = cell_of(lines.hy, mesh.side, false);
  }
  return lines;
}

OffAxisLines table_off_axis(const MapSubject& subject, double x_cm, bool cell) {
  const CheckedTable& table = subject.table;
  const MapMesh& mesh = subject.mesh;
  const RadialLine line = radial_line(table, x_cm);
  const double emax = table.EMAX();
  const double length = std::abs(static_cast<double>(mesh.z.back()) - mesh.z.front());
  // The side 1 map holds the table's Er negated (its planes run the other way).
  const double er_sign = mesh.side == 1 ? -1.0 : 1.0;
  std::vector<std::pair<double, std::pair<double, double>>> points;
  for (int k = 0; k < table.nz; ++k) {
    const double s = s_of_table_z(mesh, table.node_z(k));
    if (s < -1e-9 * std::max(1.0, length) || s > length * (1 + 1e-9) + 1e-9) continue;
    const auto read = [&](const std::vector<double>& values) {
      return (1 - line.fraction) * values[table.at(line.lower, k)] +
             line.fraction * values[table.at(line.upper, k)];
    };
    points.push_back(
        {std::clamp(s, 0.0, length), {er_sign * read(table.ER) / emax, read(table.H) / emax}});
  }
  std::stable_sort(points.begin(), points.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  OffAxisLines lines;
  for (const auto& [s, values] : points) {
    lines.ex.s_cm.push_back(s);
    lines.ex.m.push_back(values.first);
    lines.hy.s_cm.push_back(s);
    lines.hy.m.push_back(values.second);
  }
  if (cell) {
    lines.ex = cell_of(lines.ex, mesh.side, true);
    lines.hy = cell_of(lines.hy, mesh.side, false);
  }
  return lines;
}

double paraxial_kick(const AxisField& axis, double amplitude, double frequency_mhz, double beta,
                     int charge, double phase_deg) {
  if (axis.s_cm.size() < 2) return 0.0;
  const double k0 = 2.0 * pi * frequency_mhz * 1e6 / speed_of_light * metres_per_cm;
  const double k = k0 / beta;
  const double phase = phase_deg * radians_per_degree;
  const double length = axis.s_cm.back() - axis.s_cm.front();
  const double ends =
      axis.m.back() * std::cos(k * length + phase) - axis.m.front() * std::cos(phase);
  double kick = -ends / (2.0 * beta);
  const double gamma_factor = 1.0 - beta * beta;  // 1 / gamma^2
  if (gamma_factor > 0.0) {
    const std::complex<double> f = std::polar(1.0, phase) * fourier_integral(axis, k);
    kick -= k0 * gamma_factor / (2.0 * beta * beta) * std::imag(f);
  }
  return charge * amplitude * kick * metres_per_cm;
}

TransverseKickFigures transverse_kick(const TransverseInputs& inputs,
                                      std::shared_ptr<StepBudget> budget) {
  TransverseKickFigures figures;
  const MapSubject& subject = inputs.subject;
  figures.cell = inputs.cell;
  figures.sigma_h = sigma_of_ampere(inputs.ampere_mhz);
  figures.beam_radius_cm = inputs.beam_radius_cm;
  for (std::size_t i = 0; i < figures.offsets_cm.size(); ++i) {
    figures.offsets_cm[i] = transverse_offset_fractions[i] * inputs.beam_radius_cm;
  }
  figures.amplitude = std::abs(static_cast<double>(subject.table.EMAX()));
  // A particle without an energy is at v = c with its own charge.
  const std::optional<Particle> tracked =
      inputs.particle && !inputs.particle->at_light_speed() ? inputs.particle : std::nullopt;
  figures.speed_of_light = !tracked;
  figures.charge = charge_of(inputs.particle);
  if (!inputs.frequency_mhz) {
    figures.missing = TransverseMissing::no_frequency;
    return figures;
  }
  if (!inputs.crest_phase_deg) {
    figures.missing = TransverseMissing::no_crest;
    return figures;
  }
  figures.crest_phase_deg = *inputs.crest_phase_deg;
  figures.transit_time_factor = inputs.crest_transit_time;
  const AxisField axis =
      inputs.cell ? mirrored_cell(inputs.axis_line, subject.mesh.side) : inputs.axis_line;
  const std::array<OffAxisLines, 4> lines = {
      map_off_axis(subject, figures.offsets_cm[0], inputs.cell),
      map_off_axis(subject, figures.offsets_cm[1], inputs.cell),
      table_off_axis(subject, figures.offsets_cm[0], inputs.cell),
      table_off_axis(subject, figures.offsets_cm[1], inputs.cell)};
  const std::array<KicksOverPhases*, 4> kicks = {&figures.map, &figures.map_outer, &figures.table,
                                                 &figures.table_outer};
  const std::array<double, 4> offsets = {figures.offsets_cm[0], figures.offsets_cm[1],
                                         figures.offsets_cm[0], figures.offsets_cm[1]};
  const double amplitude = figures.amplitude;
  const double k0 = 2.0 * pi * *inputs.frequency_mhz * 1e6 / speed_of_light * metres_per_cm;
  double beta = 1.0;
  if (tracked) {
    const double rest = tracked->kind.rest_mev;
    const double kinetic = *tracked->kinetic_mev;
    figures.momentum_mev = std::sqrt(kinetic * (kinetic + 2.0 * rest));
    beta = *figures.momentum_mev / (kinetic + rest);
  }
  const AxisTracker tracker(axis, *inputs.frequency_mhz, tracked,
                            budget ? std::move(budget) : std::make_shared<StepBudget>());
  // Length per radian of RF phase, in m: c / w.
  const double per_radian_m = speed_of_light / tracker.angular_frequency();
  const int charge = figures.charge;
  const int sigma = figures.sigma_h;
  std::array<LineIntegrals, 4> integrals{};
  if (!tracked) {
    for (std::size_t line = 0; line < lines.size(); ++line) {
      integrals[line] = {fourier_integral(lines[line].ex, k0), fourier_integral(lines[line].hy, k0)};
    }
  }
  // The kicks of the four lines and the particle's gain at one phase, on one tracked path.
  struct AtPhase {
    PhaseGain::Outcome outcome = PhaseGain::Outcome::gains;
    std::array<KickParts, 4> kicks{};
    double gain_mev = 0.0;
  };
  const auto at_phase = [&](double phase) {
    AtPhase at;
    if (!tracked) {
      for (std::size_t line = 0; line < lines.size(); ++line) {
        at.kicks[line] = light_kick(integrals[line], amplitude, charge, sigma, phase, offsets[line]);
      }
      at.gain_mev = tracker.gain(amplitude, phase).gain_mev;
      return at;
    }
    std::vector<std::pair<LineReader, LineReader>> readers;
    for (const OffAxisLines& line : lines)
      readers.emplace_back(LineReader(line.ex), LineReader(line.hy));
    const double phi = phase * radians_per_degree;
    // d(p_r c)/du = q (c / w) (E_x cos - beta Z0 sigma H_y sin) per offset, two sums per line.
    const PathRates rates = [&](double s, double u, double speed, double* out) {
      const double electric = charge * amplitude * std::cos(u + phi) * per_radian_m;
      const double magnetic = -charge * sigma * speed * impedance_of_free_space * 1e-6 * amplitude *
                              std::sin(u + phi) * per_radian_m;
      for (std::size_t line = 0; line < readers.size(); ++line) {
        out[2 * line] = electric * readers[line].first.at(s) / offsets[line];
        out[2 * line + 1] = magnetic * readers[line].second.at(s) / offsets[line];
      }
    };
    const std::optional<PathSums> path = tracker.path_sums(amplitude, phase, rates);
    if (!path || path->gain.outcome != PhaseGain::Outcome::gains) {
      at.outcome = path ? path->gain.outcome : PhaseGain::Outcome::not_tracked;
      return at;
    }
    // Each sum over u is an integral of a force times c dt; over beta for ds.
    for (std::size_t line = 0; line < lines.size(); ++line) {
      at.kicks[line] = {path->sums[2 * line], path->sums[2 * line + 1]};
    }
    at.gain_mev = path->gain.gain_mev;
    return at;
  };
  const auto paraxial_at = [&](double phase) {
    return beta > 0.0 ? paraxial_kick(axis, amplitude, *inputs.frequency_mhz, beta, charge, phase)
                      : 0.0;
  };
  for (std::size_t p = 0; p < transverse_deltas_deg.size(); ++p) {
    const double phase = figures.crest_phase_deg + transverse_deltas_deg[p];
    figures.paraxial[p] = paraxial_at(phase);
    const AtPhase at = at_phase(phase);
    if (at.outcome != PhaseGain::Outcome::gains) {
      figures.missing = at.outcome == PhaseGain::Outcome::not_tracked
                            ? TransverseMissing::not_tracked
                            : TransverseMissing::turns_back;
      return figures;
    }
    for (std::size_t line = 0; line < lines.size(); ++line) (*kicks[line])[p] = at.kicks[line];
  }
  // The whole turn, after the three phases so that their figures do not depend on it.
  TransverseKickFigures::Scan& scan = figures.scan;
  for (int i = 0; i < transverse_scan_phases; ++i) {
    const double delta = -180.0 + transverse_scan_step_deg * i;
    const double phase = figures.crest_phase_deg + delta;
    scan.delta_deg.push_back(delta);
    scan.paraxial.push_back(paraxial_at(phase));
    const AtPhase at = at_phase(phase);
    if (at.outcome != PhaseGain::Outcome::gains) {
      scan.kick.emplace_back();
      scan.kick_table.emplace_back();
      scan.gain_mev.emplace_back();
      continue;
    }
    scan.kick.push_back(at.kicks[0]);
    scan.kick_table.push_back(at.kicks[2]);
    scan.gain_mev.push_back(at.gain_mev);
  }
  // What is left of cancelling terms below a millionth of the largest part is rounding, which
  // differs between systems' mathematical libraries: it is zero.
  double largest = 0.0;
  for (const KicksOverPhases* over : kicks) {
    largest = std::max({largest, largest_of(*over, &KickParts::electric),
                        largest_of(*over, &KickParts::magnetic)});
  }
  const auto clean = [&](double& value) {
    if (std::abs(value) < kRoundingLeft * largest) value = 0.0;
  };
  const auto clean_kick = [&](KickParts& kick) {
    clean(kick.electric);
    clean(kick.magnetic);
    if (std::abs(kick.total()) < kRoundingLeft * largest) {  // parts that cancel: their sum is 0
      kick.magnetic = 0.0 - kick.electric;
    }
  };
  for (KicksOverPhases* over : kicks) {
    for (KickParts& kick : *over) clean_kick(kick);
  }
  for (double& value : figures.paraxial) clean(value);
  for (double& value : scan.paraxial) clean(value);
  double most_gain = 0.0;
  for (const std::optional<double>& gain : scan.gain_mev) {
    if (gain) most_gain = std::max(most_gain, std::abs(*gain));
  }
  for (std::size_t i = 0; i < scan.delta_deg.size(); ++i) {
    if (scan.kick[i]) clean_kick(*scan.kick[i]);
    if (scan.kick_table[i]) clean_kick(*scan.kick_table[i]);
    if (scan.gain_mev[i] && std::abs(*scan.gain_mev[i]) < kRoundingLeft * most_gain) {
      scan.gain_mev[i] = 0.0;
    }
  }
  // The map against the table, each part on its own.
  const auto difference = [&](double KickParts::*part) {
    const double scale = largest_of(figures.table, part);
    double most = 0.0;
    for (std::size_t p = 0; p < transverse_deltas_deg.size(); ++p) {
      most = std::max(most, std::abs(figures.map[p].*part - figures.table[p].*part));
    }
    return scale > 0.0 ? most / scale : (most > 0.0 ? INFINITY : 0.0);
  };
  figures.electric_difference = difference(&KickParts::electric);
  figures.magnetic_difference = difference(&KickParts::magnetic);
  double inner_most = 0.0;
  double spread = 0.0;
  for (std::size_t p = 0; p < transverse_deltas_deg.size(); ++p) {
    inner_most = std::max(inner_most, std::abs(figures.map[p].total()));
    spread = std::max(spread, std::abs(figures.map_outer[p].total() - figures.map[p].total()));
  }
  figures.offset_spread = inner_most > 0.0 ? spread / inner_most : 0.0;
  if (figures.momentum_mev) {
    for (std::size_t p = 0; p < transverse_deltas_deg.size(); ++p) {
      const double kick = figures.map[p].total();
      if (std::abs(kick) >= transverse_least_focusing * inner_most && kick != 0.0) {
        figures.focal_length_m[p] = *figures.momentum_mev / -kick * metres_per_cm;
      }
    }
  }
  return figures;
}

}  // namespace cavmap
