// The thresholds of the check, and the findings of a report against them.
#pragma once

#include <string>

#include "check/report.h"

namespace cavmap {

struct Thresholds {
  double faithfulness = 1e-5;   // largest |map - table| in map units
  double resolution = 1e-2;     // rms of bilinear - cubic, of EMAX (or the largest |H|)
  double voltage = 1e-3;        // V0 (and |V|, of V0), map against table, relative
  double table_frequency = 0.02;  // the table's frequency against the stated one, relative
  double map_frequency = 0.05;    // the map's frequency against the table's, relative
  // rms of the map read linearly between its points against the table's nodes, of EMAX.
  // Sound real tables give 1e-3 (an MEBT gap) to 8.4e-3 (a cell with a nose cone, whose
  // field bends near the metal edge); a coaxial quarter-wave resonator table, whose field
  // bends sharply at the inner conductor's corners, 8.6e-2.
  double tracker_view = 2e-2;
};
inline constexpr Thresholds thresholds{};

// What the check could not verify without a frequency.
inline constexpr const char* not_verified_what = "lengths";
inline constexpr const char* not_verified_why = "no frequency: give --frequency MHZ";
// "lengths not verified (no frequency: give --frequency MHZ)"
std::string not_verified_text();

// "the map matches side 1, not -1", and the like for the offset.
std::string matched_text(int side, double offset_cm, const SettingMatch& matches);

// Fills report.findings, lengths_not_verified and verdict.
void judge(Report& report);

}  // namespace cavmap
