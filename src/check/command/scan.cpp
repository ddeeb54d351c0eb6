#include "check/command/scan.h"

#include <cstdint>

#include "json/json_value.h"
#include "json/utf8_text.h"
#include "platform/platform.h"
#include "runtime/whole_file.h"

namespace cavmap {
namespace {

// `text` as the whole of the file `name`, replaced as the maps are; why it cannot be, in
// the words the run's message gives.
std::string replace_file(const std::string& name, const std::string& text) {
  const WholeFileWrite written = replace_file_whole(name, text);
  switch (written.outcome) {
    case WholeFileWrite::Outcome::written:
      return {};
    case WholeFileWrite::Outcome::folder:
      return "it is a folder";
    case WholeFileWrite::Outcome::read_only:
      return "it may only be read";
    case WholeFileWrite::Outcome::failed:
      break;
  }
  return written.reason;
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
    all.push(check_json(check));
    if (!options.json) {
      // Reports one after another, a blank line between them.
      if (printed) output.print("\n");
      output.print(check_text(check));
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
