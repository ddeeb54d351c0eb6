// The thresholds of the check, and the findings of a report against them.
#pragma once

#include <string>
#include <vector>

#include "check/report/report.h"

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
  // The crest gain of the particle (or v = c) tracked through the map's planes against the
  // table's nodes at amplitude |EMAX|, of |q| V0 (the most the field can give: relative to
  // the gain itself a particle the field hardly accelerates would be judged on rounding); and
  // their crest phases, where the table's T is at least crest_phase_from_t (below it the gain
  // hardly depends on the phase, and the crest is not well defined). Sound real tables give
  // up to 5e-4 of V0 and 0.15 deg; a map checked as the other side, phases tens of degrees
  // apart.
  double gain = 1e-3;
  double crest_phase_deg = 0.5;
  double crest_phase_from_t = 0.01;
  // Where the side 1 and side -1 maps of one table meet: the largest jump of any component
  // over the beam region, of EMAX (H as Z0 H). A mirror plane gives 0 (EZ and H are one
  // plane of the table in both maps, EX and EY twice the table's Er there).
  double join_jump = 0.02;
};
inline constexpr Thresholds thresholds{};

// What the check could not verify without a frequency.
inline constexpr const char* not_verified_what = "lengths";
inline constexpr const char* not_verified_why = "no frequency: give --frequency MHZ";
// "lengths not verified (no frequency: give --frequency MHZ)"
std::string not_verified_text(const Unverified& item);
// Each item's text, joined by "; ": what the verdict line says is not verified.
std::string not_verified_text(const std::vector<Unverified>& items);
// The lengths' item.
Unverified lengths_unverified();

// The same as the summary's CSV holds them under its heading "not verified", joined by
// "; ": "lengths (no frequency: give --frequency MHZ)"; empty when everything was verified.
std::string not_verified_column(const std::vector<Unverified>& items);

// "the map matches side 1, not -1", and the like for the offset.
std::string matched_text(int side, double offset_cm, const SettingMatch& matches);

// Fills report.findings, lengths_not_verified, not_verified and verdict.
void judge(Report& report);

}  // namespace cavmap
