#include "check/command/scan.h"

#include <cstdint>

#include "platform/platform.h"
#include "record/json_value.h"
#include "record/utf8_text.h"

namespace cavmap {
namespace {

constexpr std::string_view verdict_prefix = "verdict: ";

// The bytes of `text` written to `file`; the system's reason when they cannot be.
std::string write_all(platform::File file, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const std::int64_t wrote = platform::write(file, text.data() + done, text.size() - done);
    if (wrote <= 0) return platform::last_error_text();
    done += static_cast<std::size_t>(wrote);
  }
  return {};
}

// `text` as the whole of the file `name`. A regular file (or a new one) is replaced whole,
// as the maps are: a new file beside it takes its name once written, so that a failure
// leaves the old file as it was. A device or pipe is written where the name points. The
// system's reason when it cannot be done.
std::string replace_file(const std::string& name, const std::string& text) {
  const platform::Entry old = platform::entry_at(name);
  if (old == platform::Entry::folder) return "it is a folder";
  if (old == platform::Entry::other) {
    const platform::OutputOpening opening = platform::open_output(name);
    if (!opening.opened.file.is_open()) {
      return opening.read_only ? "it may only be read" : opening.reason;
    }
    std::string fault = write_all(opening.opened.file, text);
    platform::close(opening.opened.file);
    return fault;
  }
  if (old == platform::Entry::regular) {
    const platform::OutputOpening probe = platform::open_output(name);
    if (!probe.opened.file.is_open()) return probe.read_only ? "it may only be read" : probe.reason;
    platform::close(probe.opened.file);
  }
  const std::string folder = platform::folder_of(name);
  // Hidden, and never ending like the file itself.
  std::string prefix(1, '.');
  prefix.append(name, folder.size());
  prefix.append(".cavmap-");
  std::string made;
  const platform::Opened created = platform::create_unique(folder, prefix, made);
  if (!created.file.is_open()) return platform::last_error_text();
  std::string fault = write_all(created.file, text);
  if (fault.empty() && old == platform::Entry::regular &&
      !platform::copy_permissions(created.file, name)) {
    fault = platform::last_error_text();
  }
  if (fault.empty() && !platform::replace(created.file, made, name)) {
    fault = platform::last_error_text();
  }
  if (!fault.empty()) {
    platform::discard(created.file, made.c_str());
    return fault;
  }
  platform::close(created.file);
  return {};
}

// A map that could not be read, in the JSON array of several maps.
JsonValue bad_input_json(const MapCheck& check) {
  JsonValue object = JsonValue::object();
  object.add("map", JsonValue::of(check.map)).add("error", JsonValue::of(check.error));
  return object;
}

}  // namespace

int worse_status(int one, int other) {
  const auto rank = [](int status) {
    return status == check_bad_input ? 2 : status == check_finding ? 1 : 0;
  };
  return rank(other) > rank(one) ? other : one;
}

SummaryRow summary_row(const MapCheck& check) {
  SummaryRow row;
  row.map = check.map;
  row.status = check.status;
  row.table = check.table;
  if (check.status == check_bad_input) {
    row.verdict = "bad input";
    row.causes = {check.error};
    return row;
  }
  row.side = check.side;
  row.table_shape = check.table_shape;
  row.emax = check.emax_mv_per_m;
  row.v0 = check.v0_mv;
  row.e0 = check.e0_mv_per_m;
  row.frequency = check.frequency_mhz;
  if (check.frequency_mhz) row.frequency_from = check.frequency_from;
  row.transit_time = check.transit_time_factor;
  row.phase = check.phase_deg;
  row.beam_rms = check.tracker_view_rms_beam;
  row.kick_plus_90 = check.kick_plus_90_mev_per_cm;
  row.focal_length_plus_90 = check.focal_length_plus_90_m;
  row.verdict = check.verdict;
  row.not_verified = check.not_verified;
  if (check.structure_only) {
    // "not checked against its table: no record beside the map (...) and no --table"
    if (!check.verdict_line.empty()) {
      row.causes = {check.verdict_line};
      row.verdict_line = check.verdict + ", " + check.verdict_line;
    }
    return row;
  }
  row.causes = check.findings;
  if (check.verdict_line.starts_with(verdict_prefix)) {
    row.verdict_line = check.verdict_line.substr(verdict_prefix.size());
  }
  return row;
}

// Every text the check shows people (reports, summaries, the CSV, lines on standard error)
// shows a byte of a name or of a quoted table line that is not part of UTF-8 as \xE9, so
// that each stays valid UTF-8 for a terminal, a spreadsheet or csv.DictReader. The JSON
// quotes such a byte in its own way (json_string).
int check_maps(const CheckOptions& options, const ScanOutput& raw_output) {
  const ScanOutput output{
      [&](std::string_view text) { raw_output.print(shown_as_text(text)); },
      [&](const std::string& text) { raw_output.error_line(shown_as_text(text)); }};
  std::vector<std::string> maps;
  for (const std::string& argument : options.maps) {
    for (std::string& name : platform::expand_wildcards(argument)) maps.push_back(std::move(name));
  }
  const bool several = maps.size() > 1;
  int worst = check_consistent;
  std::vector<SummaryRow> rows;
  JsonValue all = JsonValue::array();
  bool printed = false;
  for (const std::string& map : maps) {
    const MapCheck check = check_map(options, map);
    worst = worse_status(worst, check.status);
    rows.push_back(summary_row(check));
    if (check.status == check_bad_input) {
      output.error_line(check.error);
      if (several) all.push(bad_input_json(check));
      continue;
    }
    all.push(check.json);
    if (!options.json) {
      // Reports one after another, a blank line between them.
      if (printed) output.print("\n");
      output.print(check.report_text);
      printed = true;
    }
  }

  // One map's JSON is its object, several maps' an array; a single map that could not be
  // read has none.
  std::string json;
  if (several) {
    json = json_text(all) + "\n";
  } else if (!all.items.empty()) {
    json = json_text(all.items.front()) + "\n";
  }
  if (options.json) {
    output.print(json);
  } else if (several) {
    if (printed) output.print("\n");
    output.print(summary_text(rows));
  }
  const auto write_file = [&](const std::string& name, const std::string& text, const char* what) {
    if (const std::string fault = replace_file(name, text); !fault.empty()) {
      output.error_line(name + ": cannot write " + what + ": " + fault);
      worst = worse_status(worst, check_bad_input);
    }
  };
  if (options.json_file && !json.empty()) write_file(*options.json_file, json, "the JSON");
  if (options.csv_file) {
    write_file(*options.csv_file, shown_as_text(summary_csv(rows)), "the summary");
  }
  return worst;
}

}  // namespace cavmap
