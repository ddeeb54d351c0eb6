// The findings of a report against the thresholds of its sections (section_table.h).
#pragma once

#include <string>
#include <vector>

#include "check/report/report.h"
#include "check/report/section_table.h"
#include "check/sections/cell_pair.h"

namespace cavmap {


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

// Whether the RF focusing is judged: its figures computed, and the piece's T at its crest
// at least thresholds.transverse_from_t.
bool transverse_judged(const TransverseKickFigures& figures);

// Fills report.findings, lengths_not_verified, not_verified and verdict: the one place
// where a figure beyond its threshold becomes a finding.
void judge(Report& report);

// The findings of the cell of two maps (section pair), in their order: the join, then the
// tracking of v = c and of the particle. They count for both maps.
std::vector<Finding> judge_pair(const CellPairFigures& figures);

}  // namespace cavmap
