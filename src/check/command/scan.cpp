#include "check/command/scan.h"

#include <cstdint>

#include "check/report/cell_lines.h"
#include "check/report/verdict.h"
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

// One map of the scan, as far as the cell of two maps needs it.
struct Scanned {
  std::size_t row = 0;                    // in the summary's rows
  std::optional<std::size_t> json_index;  // in the JSON array
  std::shared_ptr<const PairSide> side;
  std::string not_verified_words;
  bool paired = false;
};

// The summary's row of a map given the pair it is in: the other map, the join's jump, the
// element's phase; the pair's findings count for it.
void add_pair_to_row(SummaryRow& row, const CellPairFigures& figures,
                     const std::vector<Finding>& findings, const std::string& with, int side,
                     const std::string& not_verified_words) {
  row.pairs_with = with;
  if (figures.join.points > 0) row.join_jump = figures.join.largest;
  const std::optional<CellElements>& elements = figures.drive.elements;
  if (elements && elements->reached && elements->elements.size() == 2) {
    row.element_phase = elements->elements[side == 1 ? 0 : 1].phase_deg;
  }
  if (findings.empty()) return;
  row.status = worse_status(row.status, check_finding);
  for (const Finding& finding : findings) row.causes.push_back(pair_finding_text(finding));
  const std::size_t count = row.causes.size();
  row.verdict = std::to_string(count) + " finding" + (count > 1 ? "s" : "");
  std::string line = row.verdict + ": ";
  for (std::size_t n = 0; n < count; ++n) line += (n ? "; " : "") + row.causes[n];
  if (!not_verified_words.empty()) line += "; " + not_verified_words;
  row.verdict_line = line;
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
  std::vector<Scanned> scanned;
  for (const std::string& map : maps) {
    const MapCheck check = check_map(options, map);
    worst = worse_status(worst, check.status);
    rows.push_back(summary_row(check));
    Scanned entry;
    entry.row = rows.size() - 1;
    if (check.status == check_bad_input) {
      output.error_line(check.error);
      if (several) all.push(bad_input_json(check));
      continue;
    }
    entry.json_index = all.items.size();
    entry.side = check.pair_side;
    if (check.report) entry.not_verified_words = not_verified_text(check.report->not_verified);
    all.push(check_json(check));
    if (!options.json) {
      // Reports one after another, a blank line between them.
      if (printed) output.print("\n");
      output.print(check_text(check));
      printed = true;
    }
    // The two halves of one table: the first unpaired map of the other side, in the order
    // given; the cell's section follows the second of them.
    if (entry.side) {
      for (Scanned& other : scanned) {
        if (other.paired || !other.side || !halves_of_one_cell(*other.side, *entry.side)) continue;
        other.paired = entry.paired = true;
        const bool other_first = other.side->side == 1;
        const PairSide& up = other_first ? *other.side : *entry.side;
        const PairSide& down = other_first ? *entry.side : *other.side;
        const CellPairFigures figures = cell_pair(up, down);
        const std::vector<Finding> findings = judge_pair(figures);
        for (Scanned* one : {&other, &entry}) {
          const std::string& with = one == &other ? entry.side->map : other.side->map;
          add_pair_to_row(rows[one->row], figures, findings, with, one->side->side,
                          one->not_verified_words);
          worst = worse_status(worst, rows[one->row].status);
          all.items[*one->json_index].add("pair", pair_json(figures, findings, with));
        }
        if (!options.json) {
          output.print("\n");
          output.print(pair_text(figures, findings));
        }
        break;
      }
    }
    scanned.push_back(std::move(entry));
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
