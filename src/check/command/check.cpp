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
#include "check/report/transverse_report.h"
#include "check/inputs/table_grid.h"
#include "check/numerics/text_format.h"
#include "check/report/verdict.h"
#include "platform/platform.h"
#include "record/record_reader.h"

namespace cavmap {
namespace {

std::string name_alone(const std::string& path) {
  return path.substr(platform::folder_of(path).size());
}

// What cavmap-plot --check prints after its first line: the records, the range of each
// component, the values that are not finite and the on-axis EZ.
std::vector<std::string> structure_summary(const MapField& field) {
  constexpr int row = map_rows / 2;
  constexpr int column = map_columns / 2;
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
  for (int c = 0; c < map_components; ++c) {
    double low = INFINITY;
    double high = -INFINITY;
    long bad = 0;
    for (std::size_t n = static_cast<std::size_t>(c); n < field.values.size(); n += map_components) {
      const double value = field.values[n];
      if (!std::isfinite(value)) {
        ++bad;
        continue;
      }
      low = std::min(low, value);
      high = std::max(high, value);
    }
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
    const double value = field(plane, row, column, 2);
    if (!std::isfinite(value)) continue;
    low = std::min(low, value);
    high = std::max(high, value);
  }
  const std::string extent = std::isfinite(low) ? format_number("%.7g", low) + " to " +
                                                      format_number("%.7g", high)
                                                : "no finite value";
  lines.push_back("on-axis EZ (row " + std::to_string(row) + ", column " + std::to_string(column) +
                  "): " + extent);
  return lines;
}

void structure_check(MapCheck& check, const MapField& field, const std::string& unchecked) {
  check.structure_only = true;
  const std::vector<std::string> summary = structure_summary(field);
  check.json = JsonValue::object();
  check.json.add("map", JsonValue::of(check.map)).add("well_formed", JsonValue::of(true));
  JsonValue lines = JsonValue::array();
  for (const std::string& line : summary) lines.push(JsonValue::of(line));
  check.json.add("summary", std::move(lines));
  check.report_text = check.map + ": a well-formed map\n";
  for (const std::string& line : summary) check.report_text += line + "\n";
  if (!unchecked.empty()) {
    const Unverified against_table{"the map against its table", unchecked};
    JsonValue item = JsonValue::object();
    item.add("what", JsonValue::of(against_table.what))
        .add("why", JsonValue::of(against_table.why));
    JsonValue list = JsonValue::array();
    list.push(std::move(item));
    check.json.add("not_verified", std::move(list));
    check.report_text += "not checked against its table: " + unchecked + "\n";
    check.not_verified = not_verified_column({against_table});
  }
  check.status = check_consistent;
  check.verdict = "well formed";
  check.verdict_line = unchecked.empty() ? "" : "not checked against its table: " + unchecked;
}

MapCheck& bad_input(MapCheck& check, const std::string& what, const std::string& why) {
  check.status = check_bad_input;
  check.error = what + ": " + why;
  check.json = JsonValue{};
  return check;
}

// Whether two names are one file; by their text when either cannot be looked at.
bool same_file(const std::string& a, const std::string& b) {
  std::error_code fault;
  const bool same = std::filesystem::equivalent(std::filesystem::path(a), std::filesystem::path(b), fault);
  return fault ? a == b : same;
}

}  // namespace

MapCheck check_map(const CheckOptions& options, const std::string& map_path) {
  MapCheck check;
  check.map = map_path;
  MapRead map = read_map_file(map_path);
  if (!map.fault.empty()) {
    if (std::optional<std::string> instead = not_a_map(map_path)) {
      check.status = check_bad_input;
      check.error = std::move(*instead);
      return check;
    }
    return bad_input(check, map_path, map.fault);
  }
  if (options.structure) {
    structure_check(check, map.field, {});
    return check;
  }
  const std::string record_name = record_path(map_path);
  const RecordRead read = read_record(map_path);
  if (!read.fault.empty()) return bad_input(check, record_name, read.fault);
  Settled settled = settle(read.record, options.given);
  if (!settled.fault.empty()) return bad_input(check, record_name, settled.fault);
  MapSettings& settings = settled.settings;
  if (!settings.table.value) {
    if (options.given.offset.value_or(0.0) != 0.0 || options.given.frequency) {
      return bad_input(check, "--offset and --frequency need --table",
                       "the map has no record (" + name_alone(record_name) + ") to name its table");
    }
    structure_check(check, map.field,
                    "no record beside the map (" + name_alone(record_name) + ") and no --table");
    return check;
  }
  const std::string table_path = *settings.table.value;
  const bool table_from_record = settings.table.source == from_record;
  check.table = table_path;
  TableRead table_read =
      read_table_grid(table_path, table_from_record ? TableFiles::regular_only : TableFiles::any);
  if (!table_read.table) {
    const bool name_at_fault = table_from_record && table_read.table_at_fault;
    return bad_input(check, table_path,
                     table_read.fault +
                         (name_at_fault ? " (the table its record names; give --table)" : ""));
  }
  const TableGrid& table = *table_read.table;
  take_stated_frequency(settings, table.frequency_mhz);
  const int side = *settings.side.value;
  const auto offset = static_cast<float>(*settings.offset.value);
  FaithfulLayout layout = lay_out_faithfully(map.field, table, side, offset);
  if (!layout.made.mesh) return bad_input(check, table_path, layout.made.fault);
  const MapMesh& mesh = *layout.made.mesh;
  const MapSubject subject{map.field, table, mesh, settings.frequency.value};

  Report report;
  report.table.kind = table.kind;
  report.table.emax_mv_per_m = table.EMAX();
  report.table.nodes_r = table.nr;
  report.table.nodes_z = table.nz;
  report.table.dr_cm = table.DR();
  report.table.dz_cm = table.DZ();
  report.table.stated_frequency_mhz = table.frequency_mhz;
  report.table.z_min_cm = table.ZMIN();
  report.table.z_max_cm = table.ZMAX();
  report.table.r_min_cm = table.RMIN();
  report.table.r_max_cm = table.RMAX();
  if (table.nr > 0) {
    for (int k = 0; k < table.nz; ++k) {
      report.table.axis_z_cm.push_back(table.node_z(k));
      report.table.axis_ez_mv_per_m.push_back(table.EZ[table.at(0, k)]);
    }
  }
  report.side = side;
  report.offset_cm = *settings.offset.value;
  report.xaper_cm = mesh.xaper;
  if (read.record) {
    RecordIdentity identity;
    identity.file = name_alone(read.record->path);
    identity.program = read.record->program;
    identity.table_sha256 = read.record->table_sha256;
    if (read.record->table_sha256 && !table.sha256.empty()) {
      identity.table_matches = table.sha256 == *read.record->table_sha256;
    }
    identity.table_from_record =
        table_from_record || same_file(table_path, read.record->table_path());
    report.record = identity;
  }
  report.first_plane_z_cm = mesh.z.front();
  report.frequency_source = settings.frequency.source;
  report.refused_frequencies = settings.refused_frequencies;
  report.last_plane_z_cm = mesh.z.back();
  report.shape = shape_of_table(table, mesh.xaper);
  report.shape_lines = shape_lines(report.shape, mesh, table);
  report.shape_json = shape_json(report.shape, mesh);
  for (const auto& [direction, warning] :
       {std::pair{"radial", ReaderWarning::radial_too_coarse},
        {"longitudinal", ReaderWarning::longitudinal_too_coarse}}) {
    if (table.warned(warning)) report.coarse_warnings.emplace_back(direction);
  }
  report.faithfulness = std::move(layout.figures);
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
  const bool inside_bore = !options.beam_radius_cm && report.shape.bore_from_metal &&
                           report.shape.bore_cm <= mesh.xaper;
  const double beam_radius = options.beam_radius_cm.value_or(
      std::min(report.shape.bore_cm, static_cast<double>(mesh.xaper)));
  report.tracker_view = tracker_view(subject, beam_radius, inside_bore);
  // The particle is tracked at the frequency given, or stated by the table, or else at the
  // one the table's fields imply by Ampere's law, where that is a plausible one.
  TrackingFrequency frequency;
  if (settings.frequency.value) {
    frequency = {settings.frequency.value,
                 settings.frequency.source == from_given ? "given" : "table"};
  } else if (std::isfinite(report.table_physics.ampere_mhz) &&
             report.table_physics.ampere_mhz >= plausible_low_mhz &&
             report.table_physics.ampere_mhz <= plausible_high_mhz) {
    frequency = {report.table_physics.ampere_mhz, "estimated"};
  }
  const AxisLines lines = axis_lines(subject);
  // One budget of steps for all the check's tracking, the judged figures first.
  const auto budget = std::make_shared<StepBudget>();
  report.energy_gain.tracking = axis_gain(lines, table.EMAX(), frequency, options.particle, budget);
  report.driving = driving(subject, report.energy_gain);
  report.driving.frequency_mhz = frequency.mhz;
  report.driving.frequency_from = frequency.from;
  report.driving.particle = options.particle;
  report.driving.wanted_gain_mev = options.wanted_gain_mev;
  report.driving.drive = half_and_cell(lines.map, side, table.EMAX(), frequency, options.particle,
                                       options.wanted_gain_mev, report.shape, budget);
  if (options.particle) {
    report.driving.light = half_and_cell(lines.map, side, table.EMAX(), frequency, std::nullopt,
                                         options.wanted_gain_mev, report.shape);
  }
  // The RF focusing, for the cell where the table is one half of a cell, else for the map,
  // at the phases from that piece's tracked crest.
  const DriveFigures& piece =
      report.driving.drive.cell ? *report.driving.drive.cell : report.driving.drive.half;
  std::optional<double> piece_crest;
  double piece_transit_time = 0.0;
  if (piece.crest && piece.crest->gains) {
    piece_crest = piece.crest->crest_phase_deg;
    piece_transit_time = piece.crest->transit_time_factor;
  }
  report.transverse = transverse_kick(
      {subject, lines.map, report.driving.drive.cell.has_value(), frequency.mhz, options.particle,
       piece_crest, piece_transit_time, report.table_physics.ampere_mhz,
       report.tracker_view.beam_radius_cm},
      budget);
  judge(report);

  for (const std::string& line : report_lines(report, map_path, table_path, describe(settings))) {
    check.report_text += line + "\n";
  }
  check.json = report_json(report, map_path, table_path, settings);
  check.status = report.finding_count() == 0 ? check_consistent : check_finding;
  check.table_kind = table.kind;
  check.side = side;
  check.offset_cm = report.offset_cm;
  check.emax_mv_per_m = report.driving.emax;
  check.frequency_mhz = report.driving.frequency_mhz;
  check.frequency_from = report.driving.frequency_from;
  check.v0_mv = report.driving.v0_mv;
  check.e0_mv_per_m = report.driving.e0_mv_per_m;
  const auto summary_of = [](const DriveFigures& figures) {
    DriveSummary summary;
    summary.length_cm = figures.length_cm;
    summary.v0_mv = figures.v0_mv;
    summary.e0_mv_per_m = figures.e0_mv_per_m;
    if (figures.crest && figures.crest->gains) {
      summary.transit_time_factor = figures.crest->transit_time_factor;
      summary.crest_phase_deg = figures.crest->crest_phase_deg;
      summary.gain_mev = figures.crest->gain_mev;
    }
    if (figures.amplitude && figures.amplitude->found) {
      summary.amplitude_mv_per_m = figures.amplitude->amplitude_mv_per_m;
      summary.amplitude_crest_phase_deg = figures.amplitude->crest_phase_deg;
    }
    return summary;
  };
  check.half = summary_of(report.driving.drive.half);
  if (report.driving.drive.cell) check.cell = summary_of(*report.driving.drive.cell);
  check.cell_reason = report.driving.drive.cell_reason;
  check.transit_time_factor = check.half->transit_time_factor;
  check.phase_deg = check.half->crest_phase_deg;
  check.particle = options.particle ? particle_text(*options.particle) : "v = c";
  check.table_shape = shape_summary(report.shape);
  if (report.tracker_view.beam_nodes > 0) check.tracker_view_rms_beam = report.tracker_view.rms_beam;
  check.beam_radius_cm = report.tracker_view.beam_radius_cm;
  check.kick_plus_90_mev_per_cm = transverse_summary_kick(report.transverse);
  check.focal_length_plus_90_m = transverse_summary_focal_length(report.transverse);
  check.verdict = report.verdict;
  check.verdict_line = verdict_line(report);
  check.not_verified = not_verified_column(report.not_verified);
  for (const char* section : {"record", "faithfulness", "resolution", "energy_gain",
                              "table_physics", "map_physics", "tracker_view", "transverse"}) {
    const std::vector<std::string>& found = report.findings.at(section);
    check.findings.insert(check.findings.end(), found.begin(), found.end());
  }
  return check;
}

}  // namespace cavmap
