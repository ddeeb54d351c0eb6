// Section 4: Maxwell's equations on the table's own nodes. E and H of an RF field are a
// quarter period apart: their amplitudes obey curl H = eps0 w E (Ampere), which gives the
// frequency the fields imply, and so tells whether the table's lengths are in the unit
// assumed. Faraday's law is not used: a solver's E comes from H's derivatives, so curl E
// takes second derivatives of the solution and near the axis is the small difference of
// two large terms.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "check/inputs/map_subject.h"
#include "check/numerics/physical_constants.h"

namespace cavmap {

inline constexpr double plausible_low_mhz = 1.0;     // without a stated frequency, outside
inline constexpr double plausible_high_mhz = 1e5;    // this range is a finding

// A fault of the table's units, or of its stated frequency, that would explain a frequency
// that is off (by the factor each names).
enum class SuspectedFault {
  lengths_mm_as_cm,          // 0.1
  lengths_cm_as_mm,          // 10
  e_in_volts,                // E in V/m read as MV/m: 1e-6
  e_in_volts_lengths_in_mm,  // 1e-7
  factor_of_a_million,       // H in kA/m, or E in V/m where MV/m was meant: 1e6
  stated_ten_times_high,     // the stated frequency: 0.1
  stated_ten_times_low,      // 10
  stated_in_khz,             // 1e-3
  stated_in_ghz,             // 1e3
  stated_in_hz,              // 1e-6
};

struct TableDivergence {
  long nodes = 0;  // off metal walls
  double largest = 0.0;  // |div E| x spacing / largest |E|
  double rms = 0.0;
  double r_cm = 0.0;
  double z_cm = 0.0;
};

struct TablePhysicsFigures {
  long nodes = 0;  // interior nodes Ampere's law is taken over
  double ampere_mhz = 0.0;  // not-a-number when there are none
  std::optional<TableDivergence> divergence;
  std::optional<double> stated_mhz;
  double difference = 0.0;  // ampere / stated - 1, with a stated frequency
  std::vector<SuspectedFault> suspected_unit;
};

// Frequency (MHz) of curl = constant w field, in least squares; not-a-number without field.
double least_squares_frequency(double curl_dot_field, double field_squared, double constant);

// Every fault of the units or of the stated frequency that would explain a figure off from
// the stated (or, with none, a plausible) one.
std::vector<SuspectedFault> suspected_faults(double figure_mhz, std::optional<double> stated_mhz);

TablePhysicsFigures table_physics(const MapSubject& subject);

}  // namespace cavmap
