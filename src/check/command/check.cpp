/*
 * Takes one map through its check and turns the outcome into text, JSON or a summary row.
 * check_map reads the map, its record and its table in that order and returns at the first fault;
 * a map with no table to compare ends with a structure summary instead. For the full check,
 * map_report fills one Report that its steps share by reference: compare_fields runs before
 * track_axis, which reads its figures, and judge comes last. The result carries a structure, a
 * report or an error, and check_text, check_json and summary_row choose their output by which of
 * these is set.
 */
#include "check/command/check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "check/sections/faithfulness.h"
#include "check/inputs/map_file.h"
#include "check/inputs/map_subject.h"
#include "check/inputs/not_a_map.h"
#include "check/report/report.h"
#include "check/report/report_json.h"
#include "check/report/report_text.h"
#include "check/inputs/settings.h"
#include "check/report/shape_lines.h"
#include "check/inputs/checked_table.h"
#include "check/numerics/text_format.h"
#include "check/report/verdict.h"
#include "check/sections/transverse_kick.h"
#include "platform/platform.h"
#include "record/record_reader.h"

namespace cavmap {
namespace {

std::string name_alone(const std::string& path) {
  // Drops as many leading characters as the folder text has, so this relies on folder_of returning
  // the start of the path itself, its separator included.
  return path.substr(platform::folder_of(path).size());
}

// What cavmap-plot --check prints after its first line: the records, the range of each
// component, the values that are not finite and the on-axis EZ.
std::vector<std::string> structure_summary(const MapField& field) {
  // Integer halves: with an odd number of rows and columns this is the middle one, where the axis
  // runs.
  constexpr int row = map_rows / 2;
  constexpr int column = map_columns / 2;
  // The framing is stated, not tested, here: check_map calls this after the map's reader has
  // returned without a fault.
  std::vector<std::string> lines = {
      "records: " + std::to_string(map_points) + " (" + std::to_string(map_planes) +
          " planes x " + std::to_string(map_rows) + " rows x " + std::to_string(map_columns) +
          " columns), every one framed by the length word 24",
  };
  char heading[80];
  std::snprintf(heading, sizeof heading, "%-10s%16s%16s%12s", "component", "minimum", "maximum",
                "non-finite");
  lines.emplace_back(heading);
  long all_bad = 0;
  // Low starts at plus infinity and high at minus infinity, so the first finite value replaces
  // both.
  for (int c = 0; c < map_components; ++c) {
    double low = INFINITY;
    double high = -INFINITY;
    long bad = 0;
    // The values lie point by point with their components side by side, so starting at c and
    // stepping by map_components visits one component through the whole map.
    for (std::size_t n = static_cast<std::size_t>(c); n < field.values.size(); n += map_components) {
      const double value = field.values[n];
      // A value that is not finite is counted and kept out of the range, since one infinity would
      // otherwise become the minimum or maximum.
      if (!std::isfinite(value)) {
        ++bad;
        continue;
      }
      low = std::min(low, value);
      high = std::max(high, value);
    }
    // With no finite value the starting infinities would be left in reversed order and read like a
    // range; NAN shows that there is none.
    if (bad == static_cast<long>(map_points)) low = high = NAN;
    all_bad += bad;
    char line[120];
    std::snprintf(line, sizeof line, "%-10s%s%s%12ld", component_names[c],
                  format_number("%16.7g", low).c_str(), format_number("%16.7g", high).c_str(), bad);
    lines.emplace_back(line);
  }
  lines.push_back("non-finite values: " + std::to_string(all_bad));
  double low = INFINITY;
  double high = -INFINITY;
  for (int plane = 0; plane < map_planes; ++plane) {
    // Component 2 is EZ; one value is taken from each plane at the middle point.
    const double value = field(plane, row, column, 2);
    if (!std::isfinite(value)) continue;
    low = std::min(low, value);
    high = std::max(high, value);
  }
  // Testing low alone is enough: it stays infinite exactly when no finite value was met, and the
  // first finite value sets both ends.
  const std::string extent = std::isfinite(low) ? format_number("%.7g", low) + " to " +
                                                      format_number("%.7g", high)
                                                : "no finite value";
  lines.push_back("on-axis EZ (row " + std::to_string(row) + ", column " + std::to_string(column) +
                  "): " + extent);
  return lines;
}

// Ends a check that compares nothing. The status is consistent even when a reason is given in
// unchecked; that reason reaches the reader through the text, the JSON and the summary row. An
// empty reason means that the structure check was asked for.
MapCheck& structure_check(MapCheck& check, const MapField& field, const std::string& unchecked) {
  check.structure = StructureCheck{structure_summary(field), unchecked};
  check.status = check_consistent;
  return check;
}

// Fills in the check and hands the same object back, so that check_map can end with one return
// statement. Neither structure nor report is set on this path, which is how the output functions
// recognise it.
MapCheck& bad_input(MapCheck& check, const std::string& what, const std::string& why) {
  check.status = check_bad_input;
  check.error = what + ": " + why;
  return check;
}

// Whether two names are one file; by their text when either cannot be looked at.
bool same_file(const std::string& a, const std::string& b) {
  std::error_code fault;
  // The error_code form reports a failed look through fault instead of throwing. Comparing the
  // files themselves lets "t.sf7" and "./t.sf7" count as one.
  const bool same = std::filesystem::equivalent(std::filesystem::path(a), std::filesystem::path(b), fault);
  return fault ? a == b : same;
}

// What the report says of the table: its kind, size, bounds and the nodes on its axis.
TableSummary table_summary(const CheckedTable& table) {
  TableSummary summary;
  summary.kind = table.kind;
  summary.emax_mv_per_m = table.EMAX();
  summary.nodes_r = table.nr;
  summary.nodes_z = table.nz;
  summary.dr_cm = table.DR();
  summary.dz_cm = table.DZ();
  summary.stated_frequency_mhz = table.frequency_mhz;
  summary.z_min_cm = table.ZMIN();
  summary.z_max_cm = table.ZMAX();
  summary.r_min_cm = table.RMIN();
  summary.r_max_cm = table.RMAX();
  // Row 0 holds the axis nodes, so a table without rows has none to read. The two lists grow
  // together and keep equal lengths: entry k of both belongs to node k.
  if (table.nr > 0) {
    for (int k = 0; k < table.nz; ++k) {
      summary.axis_z_cm.push_back(table.node_z(k));
      summary.axis_ez_mv_per_m.push_back(table.EZ[table.at(0, k)]);
    }
  }
  return summary;
}

// The record beside the map, and whether the table checked is the one it names.
RecordIdentity record_identity(const MapRecordFile& record, const CheckedTable& table,
                               const std::string& table_path, bool table_from_record) {
  RecordIdentity identity;
  identity.file = name_alone(record.path);
  identity.program = record.program;
  identity.table_sha256 = record.table_sha256;
  // The match is set only when there are two hashes to compare. Without one in the record or of
  // the table, table_matches keeps its initial state, so a missing hash is not reported as a
  // mismatch.
  if (record.table_sha256 && !table.sha256.empty()) {
    identity.table_matches = table.sha256 == *record.table_sha256;
  }
  // A table whose path came from the record needs no look at the disk. One given by option still
  // counts as the record's when both paths lead to the same file.
  identity.table_from_record = table_from_record || same_file(table_path, record.table_path());
  return identity;
}

// Sections 1, 2, 4, 5 and 6: the map and the table compared point by point, and each's
// own physics.
void compare_fields(Report& report, FaithfulnessFigures faithfulness, const MapSubject& subject,
                    const CheckOptions& options) {
  // These figures were worked out while the map was laid out, so they are taken over and not
  // computed again.
  report.faithfulness = std::move(faithfulness);
  // Other settings are searched only for a map that fails the faithfulness threshold. The flag
  // tells a search that found nothing from one that was not made.
  if (!faithful(report.faithfulness, thresholds.faithfulness)) {
    report.faithfulness.other_settings_tried = true;
    report.faithfulness.matches = matching_setting(subject, thresholds.faithfulness);
  }
  report.resolution = resolution(subject);
  report.energy_gain = energy_gain(subject);
  report.table_physics = table_physics(subject);
  report.map_physics = map_physics(subject);
  // The beam region: given, else inside the bore (below a bore of metal, whose radial line
  // meets the metal), at most XAPER.
  const double xaper = subject.mesh.xaper;
  // True only where the bore itself sets the radius. With a metal bore of 3 cm and XAPER 5 the
  // radius is 3 and this is true; with a bore of 6 the radius is 5 and it is false; a given radius
  // makes it false too.
  const bool inside_bore =
      !options.beam_radius_cm && report.shape.bore_from_metal && report.shape.bore_cm <= xaper;
  // Reads report.shape, so map_report must have set the shape before it calls this function.
  const double beam_radius = options.beam_radius_cm.value_or(std::min(report.shape.bore_cm, xaper));
  report.tracker_view = tracker_view(subject, beam_radius, inside_bore);
}

// The particle is tracked at the frequency given, or stated by the table, or else at the
// one the table's fields imply by Ampere's law, where that is a plausible one.
TrackingFrequency tracking_frequency(const MapSettings& settings, const TablePhysicsFigures& own) {
  // A value from the settings wins over the estimate, whatever its size. Any source other than
  // from_given is labelled "table".
  if (settings.frequency.value) {
    return {settings.frequency.value, settings.frequency.source == from_given ? "given" : "table"};
  }
  // The estimate may be NaN or infinite when the fields do not yield one, hence the finite test;
  // both plausible limits are themselves accepted.
  if (std::isfinite(own.ampere_mhz) && own.ampere_mhz >= plausible_low_mhz &&
      own.ampere_mhz <= plausible_high_mhz) {
    return {own.ampere_mhz, "estimated"};
  }
  // An empty result means no frequency: the report then goes on without one, and frequency_from
  // stays empty in the driving figures.
  return {};
}

// Sections 3 (its tracked gains) and 7: the axis tracked, within one budget of steps for
// all the check's tracking, the judged figures first.
void track_axis(Report& report, const MapSubject& subject, const CheckOptions& options) {
  // Uses the table physics, shape, energy gain and beam radius already in the report, so
  // compare_fields must have run.
  const TrackingFrequency frequency = tracking_frequency(report.settings, report.table_physics);
  const double emax = subject.table.EMAX();
  const AxisLines lines = axis_lines(subject);
  // One shared counter goes to the axis gain, the half and cell figures and the transverse kick.
  // Steps spent by an earlier call are gone for a later one, so moving these calls changes which
  // of them may run short.
  const auto budget = std::make_shared<StepBudget>();
  report.energy_gain.tracking = axis_gain(lines, emax, frequency, options.particle, budget);
  // This assigns the whole driving section, so the fields below have to be filled in after it or
  // they would be overwritten.
  report.driving = driving(subject, report.energy_gain, report.shape);
  report.driving.frequency_mhz = frequency.mhz;
  report.driving.frequency_from = frequency.from;
  report.driving.particle = options.particle;
  report.driving.wanted_gain_mev = options.wanted_gain_mev;
  report.driving.drive = half_and_cell(lines.map, report.side, emax, frequency, options.particle,
                                       options.wanted_gain_mev, report.shape, budget);
  // The figures at the speed of light are added for comparison when the particle is slower. With
  // no particle, or one already at light speed, they would repeat the drive above. This call is
  // not given the shared budget and so takes nothing from it.
  if (options.particle && !options.particle->at_light_speed()) {
    report.driving.speed_of_light = half_and_cell(lines.map, report.side, emax, frequency,
                                         at_light_speed(options.particle->kind),
                                         options.wanted_gain_mev, report.shape);
  }
  // The RF focusing, for the cell where the table is one half of a cell, else for the map,
  // at the phases from that piece's tracked crest, within the same budget.
  const DriveFigures& piece =
      report.driving.drive.cell ? *report.driving.drive.cell : report.driving.drive.half;
  // Left empty, with a transit time of 0, when the piece has no crest or its crest gives no gain;
  // transverse_kick then gets no phase to start from.
  std::optional<double> piece_crest;
  double piece_transit_time = 0.0;
  if (piece.crest && piece.crest->gains) {
    piece_crest = piece.crest->crest_phase_deg;
    piece_transit_time = piece.crest->transit_time_factor;
  }
  report.transverse =
      transverse_kick({subject, lines.map, report.driving.drive.cell.has_value(), frequency.mhz,
                       options.particle, piece_crest, piece_transit_time,
                       report.table_physics.ampere_mhz, report.tracker_view.beam_radius_cm},
                      budget);
}

// The report of a map laid out as the conversion lays it out, worked out and judged.
Report map_report(const MapSubject& subject, FaithfulnessFigures faithfulness,
                  const MapSettings& settings, const RecordRead& read, const CheckOptions& options,
                  const std::string& map_path) {
  // Relies on check_map for its preconditions: the table, side and offset settings are
  // dereferenced without a test, and the mesh must have been laid out.
  const CheckedTable& table = subject.table;
  const MapMesh& mesh = subject.mesh;
  const std::string& table_path = *settings.table.value;
  Report report;
  report.map_name = map_path;
  report.table_name = table_path;
  report.settings = settings;
  report.table = table_summary(table);
  report.side = *settings.side.value;
  report.offset_cm = *settings.offset.value;
  report.xaper_cm = mesh.xaper;
  // There may be no record when the table was named by option; the identity section is then left
  // out.
  if (read.record) {
    report.record = record_identity(*read.record, table, table_path,
                                    settings.table.source == from_record);
  }
  // The mesh must hold at least one plane, as front and back of an empty list are undefined.
  report.first_plane_z_cm = mesh.z.front();
  report.last_plane_z_cm = mesh.z.back();
  report.frequency_source = settings.frequency.source;
  report.refused_frequencies = settings.refused_frequencies;
  // The shape comes before its lines and JSON, and before compare_fields and track_axis, which
  // take the bore and the kind of cell from it.
  report.shape = shape_of_table(table, mesh.xaper);
  report.shape_lines = shape_lines(report.shape, mesh, table);
  report.shape_json = shape_json(report.shape, mesh);
  // Turns the table reader's two grid warnings into words, radial first; a table without them
  // leaves the list empty.
  for (const auto& [direction, warning] :
       {std::pair{"radial", ReaderWarning::radial_too_coarse},
        {"longitudinal", ReaderWarning::longitudinal_too_coarse}}) {
    if (table.warned(warning)) report.coarse_warnings.emplace_back(direction);
  }
  compare_fields(report, std::move(faithfulness), subject, options);
  track_axis(report, subject, options);
  // Judging has to be last: it gets nothing but the report, so a section filled in afterwards
  // would not count in the verdict.
  judge(report);
  return report;
}

// What the check of a cell of two maps needs of this one.
std::shared_ptr<const PairSide> pair_side(const MapSubject& subject, const Report& report,
                                          const CheckOptions& options) {
  // Copies what the pair check needs out of the subject, so that it can run after check_map has
  // returned and its map and table are gone. The result is shared and const, so copies of a
  // MapCheck refer to the same figures.
  const MapMesh& mesh = subject.mesh;
  auto side = std::make_shared<PairSide>();
  side->map = report.map_name;
  side->table_sha256 = subject.table.sha256;
  side->side = mesh.side;
  side->offset_cm = report.offset_cm;
  side->emax = subject.table.EMAX();
  // Taken from the driving section, so both the frequency and its source are those the tracking
  // used, an estimate included.
  side->frequency = {report.driving.frequency_mhz, report.driving.frequency_from};
  side->particle = options.particle;
  side->wanted_gain_mev = options.wanted_gain_mev;
  side->lines = axis_lines(subject);
  // The length is the last position on the map's axis line, or 0 for an empty line. For a table
  // that is not half a cell, cell_field_part keeps its initial value.
  if (report.shape.half_cell()) {
    const double length = side->lines.map.s_cm.empty() ? 0.0 : side->lines.map.s_cm.back();
    side->cell_field_part = field_part_of_cell(report.shape, length);
  }
  // The plane on the table's z min: the side 1 map's last, the side -1 map's first.
  const int plane = mesh.side == 1 ? map_planes - 1 : 0;
  // Stored by row, then column, then component, so a value sits at (row * map_columns + column) *
  // map_components + c. Both sides are filled by this loop, which lets two join planes be compared
  // index by index.
  side->join_plane.reserve(static_cast<std::size_t>(points_per_plane) * map_components);
  for (int row = 0; row < map_rows; ++row) {
    for (int column = 0; column < map_columns; ++column) {
      for (int c = 0; c < map_components; ++c) {
        side->join_plane.push_back(subject.field(plane, row, column, c));
      }
    }
  }
  side->radius_cm.assign(mesh.r.begin(), mesh.r.end());
  side->x_cm.assign(mesh.x.begin(), mesh.x.end());
  side->y_cm.assign(mesh.y.begin(), mesh.y.end());
  side->beam_radius_cm = report.tracker_view.beam_radius_cm;
  side->beam_below_radius = report.tracker_view.beam_below_radius;
  return side;
}

}  // namespace

// The order of the steps decides which fault is reported, as the first one ends the check. Faults
// come back in the result as check_bad_input with one line of error.
MapCheck check_map(const CheckOptions& options, const std::string& map_path) {
  MapCheck check;
  check.map = map_path;
  MapRead map = read_map_file(map_path);
  if (!map.fault.empty()) {
    // Asked only after the reader has refused the file. Its message is a full sentence, so it is
    // used as it stands and not prefixed with the path as bad_input would do.
    if (std::optional<std::string> instead = not_a_map(map_path)) {
      check.status = check_bad_input;
      check.error = std::move(*instead);
      return check;
    }
    return bad_input(check, map_path, map.fault);
  }
  // Placed before the record is read, so that a damaged record cannot fail a check of the map
  // alone.
  if (options.structure) return structure_check(check, map.field, {});
  const std::string record_name = record_path(map_path);
  const RecordRead read = read_record(map_path);
  if (!read.fault.empty()) return bad_input(check, record_name, read.fault);
  Settled settled = settle(read.record, options.given);
  if (!settled.fault.empty()) return bad_input(check, record_name, settled.fault);
  MapSettings& settings = settled.settings;
  // Neither the record nor the options named a table, so there is nothing to compare the map with.
  if (!settings.table.value) {
    // A non-zero offset or a frequency would have no effect without a table, so it is refused, not
    // silently dropped. An offset of 0 is the default and passes.
    if (options.given.offset.value_or(0.0) != 0.0 || options.given.frequency) {
      return bad_input(check, "--offset and --frequency need --table",
                       "the map has no record (" + name_alone(record_name) + ") to name its table");
    }
    return structure_check(check, map.field,
                           "no record beside the map (" + name_alone(record_name) + ") and no --table");
  }
  const std::string table_path = *settings.table.value;
  const bool table_from_record = settings.table.source == from_record;
  check.table = table_path;
  // A path that came out of the record is held to regular_only, while one the user typed may be
  // any kind of file.
  TableRead table_read =
      read_checked_table(table_path, table_from_record ? TableFiles::regular_only : TableFiles::any);
  if (!table_read.table) {
    // The hint to give --table is added only when the record supplied the path and the table
    // itself is at fault; after an explicit --table it would be no help.
    const bool name_at_fault = table_from_record && table_read.table_at_fault;
    return bad_input(check, table_path,
                     table_read.fault +
                         (name_at_fault ? " (the table its record names; give --table)" : ""));
  }
  const CheckedTable& table = *table_read.table;
  // Must come after the table is read and before the subject and the report are built, since both
  // take the frequency from the settings.
  take_stated_frequency(settings, table.frequency_mhz);
  // Narrowed to single precision because the conversion takes the offset so; a double such as 0.1
  // would differ slightly and could show up as a difference in the fields.
  const auto offset = static_cast<float>(*settings.offset.value);
  FaithfulLayout layout = lay_out_faithfully(map.field, table, *settings.side.value, offset);
  if (!layout.made.mesh) return bad_input(check, table_path, layout.made.fault);
  const MapSubject subject{map.field, table, *layout.made.mesh, settings.frequency.value};
  // Only the figures are moved out of the layout; its mesh stays in place for the subject and for
  // pair_side below.
  check.report = map_report(subject, std::move(layout.figures), settings, read, options, map_path);
  // The count is meaningful because map_report has already judged the report.
  check.status = check.report->finding_count() == 0 ? check_consistent : check_finding;
  // Reached only by a map checked in full, so a map with bad input or a structure check offers no
  // side for a cell.
  check.pair_side = pair_side(subject, *check.report, options);
  return check;
}

namespace {

// "not checked against its table: no record beside the map (...) and no --table"
std::string unchecked_line(const StructureCheck& structure) {
  // An empty reason means that only the structure was asked for, so there is nothing to explain
  // and the line is empty.
  return structure.unchecked.empty() ? "" : "not checked against its table: " + structure.unchecked;
}

// Shared by the JSON and the summary row, so that both name the unverified item in the same words.
Unverified against_table(const StructureCheck& structure) {
  return {"the map against its table", structure.unchecked};
}

}  // namespace

// Bad input has neither structure nor report and gives an empty text; its message stays in
// check.error.
std::string check_text(const MapCheck& check) {
  std::string text;
  if (check.structure) {
    text = check.map + ": a well-formed map\n";
    for (const std::string& line : check.structure->summary) text += line + "\n";
    if (!check.structure->unchecked.empty()) text += unchecked_line(*check.structure) + "\n";
  } else if (check.report) {
    for (const std::string& line : report_lines(*check.report)) text += line + "\n";
  }
  return text;
}

// A report has its own JSON form. With neither report nor structure the value is a default
// JsonValue, which marks bad input.
JsonValue check_json(const MapCheck& check) {
  if (check.report) return report_json(*check.report);
  if (!check.structure) return JsonValue{};
  JsonValue json = JsonValue::object();
  json.add("map", JsonValue::of(check.map)).add("well_formed", JsonValue::of(true));
  JsonValue lines = JsonValue::array();
  for (const std::string& line : check.structure->summary) lines.push(JsonValue::of(line));
  json.add("summary", std::move(lines));
  // The list is added only when there is a reason, so after a plain structure check the key is
  // absent, not empty.
  if (!check.structure->unchecked.empty()) {
    const Unverified unverified = against_table(*check.structure);
    JsonValue item = JsonValue::object();
    item.add("what", JsonValue::of(unverified.what)).add("why", JsonValue::of(unverified.why));
    JsonValue list = JsonValue::array();
    list.push(std::move(item));
    json.add("not_verified", std::move(list));
  }
  return json;
}

SummaryRow summary_row(const MapCheck& check) {
  // Calls the overload that takes a Report, not this function again.
  if (check.report) return summary_row(*check.report);
  SummaryRow row;
  row.map = check.map;
  row.status = check.status;
  // Empty when the check ended before a table was settled on; a table that could not be read still
  // shows its path here.
  row.table = check.table;
  if (check.status == check_bad_input) {
    row.verdict = "bad input";
    row.causes = {check.error};
    return row;
  }
  row.verdict = "well formed";
  if (check.structure && !check.structure->unchecked.empty()) {
    const std::string line = unchecked_line(*check.structure);
    row.causes = {line};
    // For a map without a record this reads "well formed, not checked against its table: no record
    // beside the map (a.bfm.json) and no --table".
    row.verdict_line = row.verdict + ", " + line;
    row.not_verified = not_verified_column({against_table(*check.structure)});
  }
  return row;
}

}  // namespace cavmap
