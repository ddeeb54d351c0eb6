// The check of one map against the table it was made from (the core of cavmap-check).
// The map, its record and its table are read, every section of the report is worked out,
// and the verdict given; the sections live in files named for them in this folder.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "check/command/check_command.h"
#include "record/json_value.h"

namespace cavmap {

// The figures that drive one stretch of the axis, as the summary shows them: at amplitude
// |EMAX| the crest phase, gain and T (with a frequency), and the amplitude with its crest
// phase for the wanted gain.
struct DriveSummary {
  double length_cm = 0.0;
  double v0_mv = 0.0;
  double e0_mv_per_m = 0.0;
  std::optional<double> transit_time_factor;
  std::optional<double> crest_phase_deg;
  std::optional<double> gain_mev;
  std::optional<double> amplitude_mv_per_m;
  std::optional<double> amplitude_crest_phase_deg;
};

// One map's check: what the command prints for it, and the figures a summary of many maps
// shows.
struct MapCheck {
  std::string map;
  int status = check_consistent;  // 0 consistent, 3 findings, 2 bad input
  std::string error;              // bad input: the one line for standard error
  std::string report_text;        // every line of the report, each ending with a line end
  JsonValue json;                 // the report as one JSON object (null on bad input)
  bool structure_only = false;    // the map alone was checked

  // For the summary (set once the table is read).
  std::string table;        // the table's path as checked
  std::string table_kind;   // "SHY", "SF7", "T7"
  std::optional<int> side;
  std::optional<double> offset_cm;
  std::optional<double> emax_mv_per_m;
  std::optional<double> frequency_mhz;
  std::optional<double> v0_mv;
  std::optional<double> e0_mv_per_m;
  std::optional<double> transit_time_factor;  // with a frequency
  std::optional<double> phase_deg;            // with a frequency
  std::optional<double> tracker_view_rms_beam;  // within the beam radius, judged
  std::optional<double> beam_radius_cm;
  std::optional<double> kick_plus_90_mev_per_cm;  // the RF focusing at +90 deg, inner offset
  std::optional<double> focal_length_plus_90_m;
  // The driving figures of the map (one half) and of the cell its mirror image makes, for
  // the particle given or v = c; the cell absent, with its reason, unless the table is one
  // half of a cell.
  std::string frequency_from;  // "given", "table", "estimated", or empty without a frequency
  std::string particle;        // "v = c", or e.g. "p 2.5 MeV"
  std::optional<DriveSummary> half;
  std::optional<DriveSummary> cell;
  std::string cell_reason;
  std::string table_shape;  // one column: "half cell", "whole cell (antisymmetric)", ...
  std::string verdict;                  // "consistent" or "N findings", as the report's last line
  std::string verdict_line;             // the report's last line
  std::vector<std::string> findings;    // their one-line causes
  // What the check could not verify, as the CSV's column holds it: "lengths (no frequency:
  // give --frequency MHZ)"; empty when everything was verified.
  std::string not_verified;
};

MapCheck check_map(const CheckOptions& options, const std::string& map_path);

}  // namespace cavmap
