// The check of one map against the table it was made from, as cavmap-check runs it: the
// map, its record and its table read, every section of the report worked out, the verdict.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "check/check_command.h"
#include "record/json_value.h"

namespace cavmap {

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
  std::optional<double> tracker_view_rms;
  std::string verdict;                  // "consistent" or "N findings", as the report's last line
  std::string verdict_line;             // the report's last line
  std::vector<std::string> findings;    // their one-line causes
  std::string reader_console;           // what the program's reader said of the table
};

MapCheck check_map(const CheckOptions& options, const std::string& map_path);

}  // namespace cavmap
