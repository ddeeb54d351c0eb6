/*
 * Works out the axial voltage twice, once along the map's line nearest the axis and once along the
 * table's nodes at that same radius, and reports how far the two differ. Both lines go through
 * axis_voltage, which integrates the field as linear between points, so a difference comes from
 * the values and the points, not from the method. The integrals need z increasing, so the map's
 * planes are sorted first and the table's nodes are cut to the map's range. Figures that depend on
 * a frequency keep their zero defaults without one.
 */
#include "check/sections/energy_gain.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numeric>

#include "check/numerics/physical_constants.h"

namespace cavmap {
namespace {

constexpr double per_cm = 100.0;

// ∫|f| dz of the piecewise-linear f, exactly: where it changes sign within a step, the two
// triangles.
double linear_absolute_integral(const std::vector<double>& z, const std::vector<double>& f) {
  double total = 0.0;
  for (std::size_t i = 0; i + 1 < z.size(); ++i) {
    const double h = z[i + 1] - z[i];
    const double f0 = f[i];
    const double f1 = f[i + 1];
    const double both = std::fabs(f0) + std::fabs(f1);
    // With a sign change the two triangles add up to h (f0² + f1²) / (2 (|f0| + |f1|)). For h = 1,
    // f0 = 3 and f1 = -1 that is 10 / 4 / 2 = 1.25: 1.125 before the zero at 0.75 and 0.125 after
    // it.
    const double part = f0 * f1 >= 0 ? both : (both > 0 ? (f0 * f0 + f1 * f1) / both : 0.0);
    total += h * part / 2;
  }
  return total;
}

// ∫ f e^{ikz} dz of the piecewise-linear f, exactly.
std::complex<double> linear_fourier_integral(const std::vector<double>& z,
                                             const std::vector<double>& f, double k) {
  using complex = std::complex<double>;
  const complex i(0.0, 1.0);
  complex total = 0.0;
  for (std::size_t n = 0; n + 1 < z.size(); ++n) {
    const double h = z[n + 1] - z[n];
    const double theta = k * h;
    complex whole;
    complex ramp;
    if (std::fabs(theta) < 1e-3) {
      // For a small angle the closed forms below subtract nearly equal numbers and divide by
      // theta, which is 0 / 0 at k = 0. The series to second order avoids both.
      whole = 1.0 + 0.5 * i * theta - theta * theta / 6;
      ramp = 0.5 + i * theta / 3.0 - theta * theta / 8;
    } else {
      const complex phase = std::exp(i * theta);
      whole = (phase - 1.0) / (i * theta);
      ramp = phase / (i * theta) - (phase - 1.0) / ((i * theta) * (i * theta));
    }
    // Over one step, whole is the mean of e^{i theta t} for t from 0 to 1 and ramp the mean of t
    // e^{i theta t}. So f[n] weighs whole - ramp and f[n + 1] weighs ramp; at k = 0 both are 1/2,
    // the trapezoid rule.
    total += h * std::exp(i * (k * z[n])) * (f[n] * (whole - ramp) + f[n + 1] * ramp);
  }
  return total;
}

}  // namespace

AxisVoltage axis_voltage(const std::vector<double>& z_cm, const std::vector<double>& ez,
                         std::optional<double> frequency_mhz) {
  // In metres, so that MV/m integrates to MV and z matches the wavenumber in 1/m.
  std::vector<double> z_m(z_cm.size());
  for (std::size_t n = 0; n < z_cm.size(); ++n) z_m[n] = z_cm[n] / per_cm;
  AxisVoltage figures;
  figures.v0_mv = linear_absolute_integral(z_m, ez);
  if (frequency_mhz && *frequency_mhz != 0.0) {
    const double wavenumber = 2 * pi * *frequency_mhz * 1e6 / speed_of_light;  // 1/m
    const std::complex<double> voltage = linear_fourier_integral(z_m, ez, wavenumber);
    figures.v_mv = std::abs(voltage);
    figures.phase_deg = std::atan2(voltage.imag(), voltage.real()) * 180.0 / pi;
    figures.transit_time_factor = figures.v0_mv != 0.0 ? figures.v_mv / figures.v0_mv : 0.0;
  }
  return figures;
}

EnergyGainFigures energy_gain(const MapSubject& subject) {
  const MapMesh& mesh = subject.mesh;
  const CheckedTable& table = subject.table;
  const int row = mesh.axis_row;
  const int column = mesh.axis_column;
  const double emax = table.EMAX();
  // The planes by increasing z, whatever the side.
  std::vector<int> order(map_planes);
  std::iota(order.begin(), order.end(), 0);
  // A side may store its planes with z falling, and a negative step would turn the sign of the
  // integrals.
  std::stable_sort(order.begin(), order.end(), [&mesh](int a, int b) {
    return mesh.z[static_cast<std::size_t>(a)] < mesh.z[static_cast<std::size_t>(b)];
  });
  std::vector<double> z_map;
  std::vector<double> ez_map;
  for (const int plane : order) {
    z_map.push_back(mesh.z[static_cast<std::size_t>(plane)]);
    // The map holds EZ divided by EMAX; multiplying by the signed EMAX gives back MV/m with the
    // table's sign, without which the two phases would differ by 180 degrees for a negative EMAX.
    ez_map.push_back(static_cast<double>(subject.field(plane, row, column, 2)) * emax);
  }
  // The table along the same line: its nodes interpolated in r only, over the map's z range.
  // The last plane may fall short of the last node by a rounding: a tenth of a spacing
  // decides, as it does for the conversion's bounds.
  const double line_r = mesh.radius(row, column);
  const double tolerance = 0.1 * std::fabs(static_cast<double>(table.DZ()));
  const RadialLine line = radial_line(table, line_r);
  std::vector<double> z_nodes;
  std::vector<double> ez_line;
  for (int k = 0; k < table.nz; ++k) {
    const double z = table.node_z(k);
    // With DZ = 0.5 the tolerance is 0.05: a map ending at 9.9999 still takes the node at 10.0 but
    // not the one at 10.5.
    if (z < z_map.front() - tolerance || z > z_map.back() + tolerance) continue;
    z_nodes.push_back(z);
    ez_line.push_back(line.ez(table, k));
  }
  EnergyGainFigures figures;
  figures.row = row;
  figures.column = column;
  figures.r_cm = line_r;
  figures.frequency_mhz = subject.frequency_mhz;
  figures.map = axis_voltage(z_map, ez_map, subject.frequency_mhz);
  figures.table = axis_voltage(z_nodes, ez_line, subject.frequency_mhz);
  const double v0 = figures.table.v0_mv;
  constexpr double infinity = std::numeric_limits<double>::infinity();
  // Without a table voltage there is nothing to measure by, so the difference is infinite even
  // where the map's V0 is zero too.
  figures.v0_difference = v0 != 0.0 ? (figures.map.v0_mv - v0) / v0 : infinity;
  // Planes 0 and map_planes - 1 in the file's order, not the sorted one, so first_z_cm can be the
  // larger of the two z. The values stay fractions of EMAX.
  figures.ends.first_plane = std::fabs(static_cast<double>(subject.field(0, row, column, 2)));
  figures.ends.last_plane =
      std::fabs(static_cast<double>(subject.field(map_planes - 1, row, column, 2)));
  figures.ends.first_z_cm = mesh.z.front();
  figures.ends.last_z_cm = mesh.z.back();
  if (subject.frequency_mhz) {
    // Measured by V0 rather than V, which can come close to zero at an unlucky frequency while the
    // field is large.
    figures.v_difference = v0 != 0.0 ? (figures.map.v_mv - figures.table.v_mv) / v0 : infinity;
    const double phase = figures.map.phase_deg - figures.table.phase_deg;
    // Brings the difference into -180 up to but not including 180. Phases of 179 and -179 differ
    // by 358; 538 leaves 178, and less 180 that is -2 degrees. The inner fmod can be negative,
    // hence the added 360.
    figures.phase_difference_deg = std::fmod(std::fmod(phase + 180.0, 360.0) + 360.0, 360.0) - 180.0;
    figures.transit_time_factor_difference =
        figures.map.transit_time_factor - figures.table.transit_time_factor;
  }
  return figures;
}

}  // namespace cavmap
