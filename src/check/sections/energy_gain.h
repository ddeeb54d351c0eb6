// Section 3: the voltage along the map's line nearest the axis and along the table's nodes
// there: V0 = ∫|Ez| dz and, with a frequency, the v = c voltage |∫ Ez e^{iωz/c} dz|, its
// phase and T = V / V0, the field taken as linear between planes or nodes.
#pragma once

#include <optional>
#include <vector>

#include "check/sections/axis_gain.h"
#include "check/inputs/map_subject.h"

namespace cavmap {

struct AxisVoltage {
  double v0_mv = 0.0;
  // With a frequency:
  double v_mv = 0.0;
  double phase_deg = 0.0;
  double transit_time_factor = 0.0;
};

// Of Ez (MV/m) linear between the points z (cm, increasing).
AxisVoltage axis_voltage(const std::vector<double>& z_cm, const std::vector<double>& ez,
                         std::optional<double> frequency_mhz);

// The on-axis field at the map's first and last planes (its line nearest the axis), |EZ| of
// |EMAX|. For one half of a cell the end away from the mirror plane is where the table, and
// the map with it, stops: a field still large there is cut, and the tracker sees a step.
struct MapEndFields {
  double first_plane = 0.0;
  double last_plane = 0.0;
  double first_z_cm = 0.0;  // the table's z of the planes
  double last_z_cm = 0.0;
};

struct EnergyGainFigures {
  int row = 0;
  int column = 0;
  double r_cm = 0.0;
  std::optional<double> frequency_mhz;
  AxisVoltage map;
  AxisVoltage table;
  double v0_difference = 0.0;  // (map - table) / table
  MapEndFields ends;
  // With a frequency:
  double v_difference = 0.0;  // of the table's V0
  double phase_difference_deg = 0.0;
  double transit_time_factor_difference = 0.0;
  // The particle tracked at amplitude |EMAX| along the map's line and the table's, in s.
  AxisGain tracking;
};

EnergyGainFigures energy_gain(const MapSubject& subject);

}  // namespace cavmap
