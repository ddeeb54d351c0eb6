// The check's findings as values: what was found, with its figures, and the code scripts
// and the page compare. The sentence of each is rendered from its figures here, and only
// here; judge() (verdict.cpp) decides which are found.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "check/inputs/settings.h"
#include "check/numerics/axis_tracking.h"
#include "check/report/section_table.h"

namespace cavmap {

struct Report;

enum class FindingKind {
  table_changed,            // the record's own table has changed since the map was made
  table_not_the_records,    // the table given is not the one the map was made from
  faithfulness_e,           // figure: E's largest difference, of EMAX
  faithfulness_h,           // figure: H's, of the largest |H|
  faithfulness_e_and_h,     // figure: E's, other: H's
  resolution_rms,           // figure: the rms of bilinear - cubic
  energy_gain_v0,           // figure: (map - table) / table of V0
  energy_gain_cut_field,    // figure: on-axis |Ez| of |EMAX| at the far end, other: its table z
  energy_gain_one_gains,    // map_gains: whether the map is the one that gains
  energy_gain_crest_gain,   // figure: the crest gains' difference, of |q| V0
  energy_gain_crest_phase,  // figure: the crest phases' difference, deg
  table_physics_refused_frequency,  // refused: the frequency stated and not used
  table_physics_too_few_nodes,
  table_physics_frequency,              // figure: implied MHz, other: stated MHz
  table_physics_implausible_frequency,  // figure: implied MHz
  map_physics_frequency,  // figure: the map's MHz, other: the reference; against_table
  tracker_view_rms_beam,  // figure: the rms in the beam region, of EMAX
  transverse_electric,    // figure: the RF kick's electric part, map against table
  transverse_magnetic,    // figure: its magnetic part
  // The cell of two maps (particle as in section 3: of the particle, or of v = c without one).
  pair_join_jump,    // figure: the largest jump where the maps meet, of EMAX
  pair_gain,         // figure: the crest gains' difference, two maps against the table's cell
  pair_crest_phase,  // figure: the crest phases' difference, deg
  pair_gains,        // map_gains: whether the two maps are the ones that gain
};

struct Finding {
  FindingKind kind{};
  double figure = 0.0;
  double other = 0.0;
  // Section 3's tracked figures: of the particle, or of v = c without one.
  std::optional<Particle> particle{};
  bool map_gains = false;
  bool against_table = true;  // section 5: the table's own frequency, or the stated one
  RefusedFrequency refused{};
};

// Each kind once: its section and its code.
struct FindingRow {
  FindingKind kind{};
  Section section;
  const char* code;  // "<section key>.<what>", stable for scripts: "energy_gain.v0"
};

extern const std::vector<FindingRow> finding_table;

const FindingRow& finding_row(FindingKind kind);

// The finding's one-line cause, as the report, the verdict, the summary and the JSON give
// it; the report gives the side and offset a faithfulness finding names, and the units the
// table's frequency suspects.
std::string finding_text(const Finding& finding, const Report& report);
// The same of a finding of the cell of two maps, which no one map's report words.
std::string pair_finding_text(const Finding& finding);

}  // namespace cavmap
