/*
 * Takes central differences of H and E over the table's interior nodes, fits one frequency to curl
 * H against E, and measures how far div E is from zero next to nodes that all carry field. One
 * pass over the grid gathers both: sums for the fit, and squares plus a running maximum for the
 * divergence. The fitted frequency then goes to the fault search, which divides it by each known
 * factor and keeps the faults whose corrected figure lands near the stated frequency or, without
 * one, in a set range.
 */
#include "check/sections/table_physics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "check/numerics/physical_constants.h"

namespace cavmap {
namespace {

constexpr double per_cm = 100.0;
constexpr double mega = 1e6;
constexpr double suspected_low_mhz = 10.0;  // where a unit fault's corrected figure should land
constexpr double suspected_high_mhz = 3e4;
constexpr double stated_close = 0.1;  // how near the stated frequency a corrected one must come

// Faults of the table's units, by the factor they scale the frequency Ampere's law gives.
const std::map<double, SuspectedFault>& unit_faults() {
  static const std::map<double, SuspectedFault> faults = {
      {0.1, SuspectedFault::lengths_mm_as_cm},
      {10.0, SuspectedFault::lengths_cm_as_mm},
      {1e-6, SuspectedFault::e_in_volts},
      {1e-7, SuspectedFault::e_in_volts_lengths_in_mm},
      {1e6, SuspectedFault::factor_of_a_million},
  };
  return faults;
}

// Faults of the stated frequency itself, by the factor (figure / stated) they give. A wrong
// stated frequency and a wrong length unit both give a factor of 10: the figures cannot tell
// them apart, so both are named.
const std::map<double, SuspectedFault>& stated_faults() {
  static const std::map<double, SuspectedFault> faults = {
      {0.1, SuspectedFault::stated_ten_times_high},
      {10.0, SuspectedFault::stated_ten_times_low},
      {1e-3, SuspectedFault::stated_in_khz},
      {1e3, SuspectedFault::stated_in_ghz},
      {1e-6, SuspectedFault::stated_in_hz},
  };
  return faults;
}

}  // namespace

// Minimising the sum of |curl - constant w field|^2 over w gives w = sum(curl . field) / (constant
// sum(field^2)), so the caller needs only these two sums. The result keeps the sign of the first
// sum and can be negative.
double least_squares_frequency(double curl_dot_field, double field_squared, double constant) {
  if (field_squared == 0.0) return std::numeric_limits<double>::quiet_NaN();
  const double omega = curl_dot_field / (constant * field_squared);
  return omega / (2 * pi) / 1e6;
}

std::vector<SuspectedFault> suspected_faults(double figure_mhz, std::optional<double> stated_mhz) {
  std::vector<SuspectedFault> faults;
  // Zero, negative, infinite and not-a-number figures end here, since every factor is positive and
  // finite and could not turn them into a real frequency.
  if (!(figure_mhz != 0.0 && std::isfinite(figure_mhz)) || figure_mhz < 0) return faults;
  if (!stated_mhz && figure_mhz >= plausible_low_mhz && figure_mhz <= plausible_high_mhz) {
    return faults;
  }
  // Used as an ordered set: a factor present in both tables is tried once, and faults come out by
  // rising factor, the unit fault before the stated one. The later exact lookups on doubles work
  // because the keys are copies of the tables' own.
  std::map<double, int> factors;
  for (const auto& fault : unit_faults()) factors[fault.first] = 0;
  for (const auto& fault : stated_faults()) factors[fault.first] = 0;
  for (const auto& [factor, unused] : factors) {
    // With 130 MHz found and 1300 stated, factor 0.1 gives 1300 and names lengths_mm_as_cm and
    // stated_ten_times_high. A figure equal to the stated one names nothing, as no factor is near
    // 1.
    const double corrected = figure_mhz / factor;
    if (stated_mhz) {
      if (std::fabs(corrected / *stated_mhz - 1) <= stated_close) {
        if (auto unit = unit_faults().find(factor); unit != unit_faults().end()) {
          faults.emplace_back(unit->second);
        }
        if (auto stated = stated_faults().find(factor); stated != stated_faults().end()) {
          faults.emplace_back(stated->second);
        }
      }
    } else if (auto unit = unit_faults().find(factor); unit != unit_faults().end()) {
      // Several faults can pass: 0.0013 MHz gives 13000 by 1e-7 and 1300 by 1e-6, both within the
      // limits.
      if (corrected >= suspected_low_mhz && corrected <= suspected_high_mhz) {
        faults.emplace_back(unit->second);
      }
    }
  }
  return faults;
}

TablePhysicsFigures table_physics(const MapSubject& subject) {
  const CheckedTable& table = subject.table;
  const int nr = table.nr;
  const int nz = table.nz;
  // SI units throughout: m, V/m, A/m.
  const double dr = static_cast<double>(table.DR()) / per_cm;
  const double dz = static_cast<double>(table.DZ()) / per_cm;
  const auto er = [&](int l, int k) { return table.ER[table.at(l, k)] * mega; };
  const auto ez = [&](int l, int k) { return table.EZ[table.at(l, k)] * mega; };
  const auto h = [&](int l, int k) { return table.H[table.at(l, k)]; };
  TablePhysicsFigures figures;
  double largest_e = 0.0;
  for (int l = 0; l < nr; ++l) {
    for (int k = 0; k < nz; ++k) largest_e = std::max(largest_e, std::hypot(er(l, k), ez(l, k)));
  }
  // Keeps the divisor of the divergence figures nonzero for a table without E.
  if (largest_e == 0.0) largest_e = 1.0;
  const double spacing = std::min(dr, dz);
  double curl_dot_field = 0.0;
  double field_squared = 0.0;
  long kept_lines = 0;
  TableDivergence divergence;
  // Below any magnitude, so the first node visited sets the place even if its value is 0.
  double worst = -1.0;
  double divergence_squares = 0.0;
  // The interior nodes, the axis left out: H / r has no value there.
  for (int l = 1; l + 1 < nr; ++l) {
    const double r = table.node_r(l) / per_cm;
    if (!(r > 0)) continue;
    ++kept_lines;
    for (int k = 1; k + 1 < nz; ++k) {
      // The z part of curl H is (1/r) d(rH)/dr, written out as dH/dr + H/r.
      const double curl_z = (h(l + 1, k) - h(l - 1, k)) / (2 * dr) + h(l, k) / r;
      const double curl_r = -(h(l, k + 1) - h(l, k - 1)) / (2 * dz);
      curl_dot_field += curl_z * ez(l, k) + curl_r * er(l, k);
      // A node where E is zero adds nothing to either sum, so it does not pull the fit.
      field_squared += ez(l, k) * ez(l, k) + er(l, k) * er(l, k);
      // The divergence only off metal walls: across a wall E jumps.
      const bool off_walls = table.carries_field(l, k) && table.carries_field(l + 1, k) &&
                             table.carries_field(l - 1, k) && table.carries_field(l, k + 1) &&
                             table.carries_field(l, k - 1);
      double value = 0.0;
      if (off_walls) {
        value = (er(l + 1, k) - er(l - 1, k)) / (2 * dr) + er(l, k) / r +
                (ez(l, k + 1) - ez(l, k - 1)) / (2 * dz);
        ++divergence.nodes;
        divergence_squares += value * value;
      }
      if (std::fabs(value) > worst) {
        worst = std::fabs(value);
        divergence.r_cm = r * per_cm;
        divergence.z_cm = table.node_z(k);
      }
    }
  }
  // Each kept line has nz - 2 interior nodes; the maximum stops a table of fewer than two z nodes
  // from giving a negative count.
  figures.nodes = kept_lines * std::max(nz - 2, 0);
  figures.ampere_mhz = least_squares_frequency(curl_dot_field, field_squared, vacuum_permittivity);
  if (divergence.nodes > 0) {
    // Multiplying by the smaller spacing and dividing by the largest |E| makes the figure
    // dimensionless.
    divergence.largest = worst * spacing / largest_e;
    divergence.rms = std::sqrt(divergence_squares / static_cast<double>(divergence.nodes)) *
                     spacing / largest_e;
    figures.divergence = divergence;
  }
  figures.stated_mhz = subject.frequency_mhz;
  if (figures.stated_mhz) figures.difference = figures.ampere_mhz / *figures.stated_mhz - 1;
  figures.suspected_unit = suspected_faults(figures.ampere_mhz, figures.stated_mhz);
  return figures;
}

}  // namespace cavmap
