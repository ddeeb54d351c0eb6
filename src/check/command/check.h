// The check of one map against the table it was made from (the core of cavmap-check).
// The map, its record and its table are read, every section of the report is worked out
// (check/sections/), and the report judged (check/report/); the printers render it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "check/command/check_command.h"
#include "check/report/report.h"
#include "check/report/summary.h"
#include "check/sections/cell_pair.h"
#include "json/json_value.h"

namespace cavmap {

// A map checked for its structure alone: the summary cavmap-plot --check prints, and why it
// was not checked against a table (empty with --structure).
struct StructureCheck {
  std::vector<std::string> summary;
  std::string unchecked;
};

// One map's check: bad input (with its one line), the map's structure alone, or the report
// of the map against its table, which the printers below render.
struct MapCheck {
  std::string map;
  int status = check_consistent;  // 0 consistent, 3 findings, 2 bad input
  std::string error;              // bad input: the one line for standard error
  std::string table;              // the table's path, once the settings name it
  std::optional<StructureCheck> structure;
  std::optional<Report> report;
  // What the check of the cell this map may make with another map of its table needs (set
  // once the map is checked against its table).
  std::shared_ptr<const PairSide> pair_side;
};

MapCheck check_map(const CheckOptions& options, const std::string& map_path);

// What the command prints of a map checked: every line of its report, each ending with a
// line end (empty for bad input).
std::string check_text(const MapCheck& check);
// The check as one JSON object (null for bad input).
JsonValue check_json(const MapCheck& check);
// Its row of the summary of many maps.
SummaryRow summary_row(const MapCheck& check);

}  // namespace cavmap
