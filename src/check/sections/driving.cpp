#include "check/sections/driving.h"

#include <cmath>

namespace cavmap {

DrivingFigures driving(const MapSubject& subject, const EnergyGainFigures& gain,
                       const TableShape& shape) {
  const CheckedTable& table = subject.table;
  DrivingFigures figures;
  figures.emax = table.EMAX();
  const float length = table.ZMAX() - table.ZMIN();
  figures.length_cm = length;
  figures.v0_mv = gain.map.v0_mv;
  // Where the axis runs through metal at an end, E0 is the average over the part that
  // carries field.
  figures.field_part = field_part_of_map(shape, subject.mesh.side, figures.length_cm);
  const double averaged_over = figures.field_part
                                   ? figures.field_part->to_s_cm - figures.field_part->from_s_cm
                                   : figures.length_cm;
  figures.e0_mv_per_m = averaged_over != 0.0 ? figures.v0_mv / (averaged_over / 100.0) : 0.0;
  // Amplitudes are positive: a negative EMAX is taken up by the phase.
  if (figures.e0_mv_per_m != 0.0) {
    figures.emax_over_e0 = std::fabs(figures.emax) / figures.e0_mv_per_m;
    figures.amplitude_per_e0 = std::fabs(figures.emax) / figures.e0_mv_per_m;
  }
  if (figures.v0_mv != 0.0) figures.amplitude_per_v0 = std::fabs(figures.emax) / figures.v0_mv;
  figures.frequency_mhz = gain.frequency_mhz;
  figures.voltage_frequency_mhz = gain.frequency_mhz;
  if (gain.frequency_mhz) {
    figures.transit_time_factor = gain.map.transit_time_factor;
    figures.phase_deg = gain.map.phase_deg;
    figures.v_mv = gain.map.v_mv;
  }
  figures.xaper_cm = subject.mesh.xaper;
  figures.yaper_cm = subject.mesh.xaper;
  figures.sym = subject.mesh.side;
  return figures;
}

}  // namespace cavmap
