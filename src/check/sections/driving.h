// Section 7: how to drive the map in the tracker. The map holds the fields divided by EMAX,
// so the tracker's amplitude is the field it makes: amplitude EMAX gives the solver's own
// field. A tracker is set by the voltage it should give (V0 = ∫|Ez| dz on the axis) or by
// the average axial field E0 = V0 / length; these figures turn either into an amplitude.
#pragma once

#include <optional>
#include <string>

#include "check/sections/axis_gain.h"
#include "check/sections/energy_gain.h"
#include "check/inputs/map_subject.h"

namespace cavmap {

struct DrivingFigures {
  double emax = 0.0;  // with its sign
  std::string e_unit = "MV/m";
  double length_cm = 0.0;
  double v0_mv = 0.0;
  double e0_mv_per_m = 0.0;  // V0 / length, or over field_part where the axis runs in metal
  std::optional<FieldStretch> field_part;  // in the map's s
  std::optional<double> emax_over_e0;
  std::optional<double> amplitude_per_v0;  // |EMAX| / V0: MV/m per MV
  std::optional<double> amplitude_per_e0;  // |EMAX| / E0
  std::optional<double> frequency_mhz;
  std::string frequency_from;  // "given", "table" or "estimated"
  std::optional<Particle> particle;  // none: v = c, charge +e; without an energy: v = c
  double wanted_gain_mev = 1.0;
  HalfAndCell drive;  // for the particle, or v = c
  std::optional<HalfAndCell> speed_of_light;  // v = c for its charge as well, for a particle with an energy
  // With a frequency given or stated (the v = c voltage of section 3, its phase the argument
  // of the integral of Ez e^{iwz/c} dz over the table's z, from the table's z = 0: no crest
  // phase, whose t = 0 is at the map's first plane):
  std::optional<double> voltage_frequency_mhz;
  double transit_time_factor = 0.0;
  double phase_deg = 0.0;
  double v_mv = 0.0;
  // The CCELL entries.
  double xaper_cm = 0.0;
  double yaper_cm = 0.0;
  int sym = -1;
};

DrivingFigures driving(const MapSubject& subject, const EnergyGainFigures& gain,
                       const TableShape& shape);

}  // namespace cavmap
