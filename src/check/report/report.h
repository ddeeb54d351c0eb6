// Every figure of one map's report, its findings and its verdict, as the text and the JSON
// give them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "check/report/findings.h"
#include "check/sections/driving.h"
#include "check/sections/energy_gain.h"
#include "check/sections/faithfulness.h"
#include "check/sections/map_physics.h"
#include "check/sections/resolution.h"
#include "check/inputs/settings.h"
#include "check/sections/table_physics.h"
#include "check/sections/table_shape.h"
#include "check/sections/tracker_view.h"
#include "check/sections/transverse_kick.h"
#include "json/json_value.h"

namespace cavmap {

// What the report says of the record: its file, its program, and whether the table checked
// is the one it names (by SHA-256).
struct RecordIdentity {
  std::string file;  // the record's name, without its folder
  std::string program;
  std::optional<std::string> table_sha256;  // the record's
  std::optional<bool> table_matches;         // none when the record holds no digest
  bool table_from_record = false;
};

struct TableSummary {
  std::string kind;
  double emax_mv_per_m = 0.0;
  int nodes_r = 0;
  int nodes_z = 0;
  double dr_cm = 0.0;
  double dz_cm = 0.0;
  std::optional<double> stated_frequency_mhz;
  // The bounds of the table's mesh (cm) and its nodes on the first radial grid line (the
  // axis), for a picture that draws them over the map.
  double z_min_cm = 0.0;
  double z_max_cm = 0.0;
  double r_min_cm = 0.0;
  double r_max_cm = 0.0;
  std::vector<double> axis_z_cm;
  std::vector<double> axis_ez_mv_per_m;
};

// A figure the check could not verify, and why: "lengths", "no frequency: give --frequency
// MHZ".
struct Unverified {
  std::string what;
  std::string why;
};

// One map's check, whole: what the text, JSON, summary and CSV printers render.
struct Report {
  std::string map_name;    // the map as named on the command line
  std::string table_name;  // the table's path as checked
  MapSettings settings;    // the settings checked, each with where it came from
  TableSummary table;
  int side = -1;
  double offset_cm = 0.0;
  double xaper_cm = 0.0;
  std::optional<RecordIdentity> record;
  TableShape shape;
  // The table's z of the map's first and last planes: s = |z - first|.
  double first_plane_z_cm = 0.0;
  double last_plane_z_cm = 0.0;
  std::string frequency_source;  // of the frequency setting: "given", "record", ...
  std::vector<RefusedFrequency> refused_frequencies;  // stated, but no frequency
  std::vector<std::string> shape_lines;  // the report's first lines on the table's shape
  JsonValue shape_json;                  // the same for --json
  // The conversion's warnings that the table's mesh is coarser than half the map's, as its
  // reader gave them ("radial", "longitudinal").
  std::vector<std::string> coarse_warnings;
  FaithfulnessFigures faithfulness;
  ResolutionFigures resolution;
  EnergyGainFigures energy_gain;
  TablePhysicsFigures table_physics;
  MapPhysicsFigures map_physics;
  TrackerViewFigures tracker_view;
  DrivingFigures driving;
  TransverseKickFigures transverse;  // the RF focusing, at the phases from driving's crest
  // The findings in the verdict's order: by section as section_table orders them (the
  // record's first), in each section as judged.
  std::vector<Finding> findings;
  bool lengths_not_verified = false;  // no frequency
  // What could not be verified, in the verdict's order: the lengths first (without a
  // frequency), then the tracking that would need more steps than its budget.
  std::vector<Unverified> not_verified;
  std::string verdict;                // "consistent" or "N findings"

  int finding_count() const;
  // The findings of one section, in order.
  std::vector<Finding> findings_of(Section section) const;
};

}  // namespace cavmap
