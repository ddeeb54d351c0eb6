// cavmap-check over several maps: each map's report as the check of that map alone prints
// it, then a summary line per map that agrees with that map's own report, the CSV file of
// --csv with the figures of the map's JSON, one JSON array for --json, and the worst status.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/json_value.h"
#include "e2e/run_cavmap.h"

namespace cavmap::testing {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The fields of RFC 4180 lines without quoted line ends, as the test's maps give them.
std::vector<std::vector<std::string>> csv_records(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "a CSV line without CR LF";
      break;
    }
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (std::size_t i = start; i < end; ++i) {
      const char c = text[i];
      if (quoted && c == '"' && i + 1 < end && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = !quoted;
      } else if (c == ',' && !quoted) {
        fields.push_back(field);
        field.clear();
      } else {
        field += c;
      }
    }
    fields.push_back(field);
    records.push_back(fields);
    start = end + 2;
  }
  return records;
}

// The maps of the scans, made once: a.txt.bfm (the sample, consistent without a frequency),
// b.t7.bfm (a T7 file, which states its frequency), c.txt.bfm (a table too coarse for its
// map: findings), d.bfm (no map), e.bfm (a map without a record: its structure alone).
class CheckScan : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new ScratchDir;
    const fs::path& dir = dir_->path();
    fs::copy_file(fs::path(CAVMAP_SAMPLES_DIR) / "tm011.txt", dir / "a.txt");
    ASSERT_EQ(run_fieldgen({"--format", "t7", "--output", (dir / "b.t7").string()}), 0);
    ASSERT_EQ(run_fieldgen({"--format", "sf7", "--nr", "5", "--nz", "9", "--output",
                            (dir / "c.txt").string()}),
              0);
    for (const char* table : {"a.txt", "b.t7", "c.txt"}) {
      ASSERT_EQ(run_cavmap_with(dir, {table, "--side", "-1"}).status, 0) << table;
    }
    write_file(dir / "d.bfm", "not a map\n");
    fs::copy_file(dir / "a.txt.bfm", dir / "e.bfm");
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static const fs::path& dir() { return dir_->path(); }

  static ScratchDir* dir_;
};
ScratchDir* CheckScan::dir_ = nullptr;

// The summary's verdict of one map: its own report's last line without "verdict: ", or the
// structure check's verdict with what it did not check, or its bad-input line.
std::string own_verdict(const RunResult& alone) {
  if (alone.status == 2) {
    const std::string prefix = "cavmap-check: ";
    std::string line = alone.err.substr(0, alone.err.find('\n'));
    return "bad input: " + line.substr(line.rfind(prefix, 0) == 0 ? prefix.size() : 0);
  }
  const std::vector<std::string> lines = lines_of(alone.out);
  const std::string last = lines.empty() ? "" : lines.back();
  if (last.rfind("verdict: ", 0) == 0) return last.substr(9);
  return "well formed, " + last;
}

TEST_F(CheckScan, EachMapAsAloneThenASummaryLineAgreeingWithItsReportAndTheWorstStatus) {
  const struct {
    std::vector<std::string> maps;
    int status;
  } cases[] = {
      {{"a.txt.bfm", "b.t7.bfm"}, 0},
      {{"b.t7.bfm", "c.txt.bfm", "a.txt.bfm"}, 3},
      {{"c.txt.bfm", "d.bfm", "a.txt.bfm"}, 2},
      {{"missing.bfm", "b.t7.bfm"}, 2},
      {{"d.bfm", "c.txt.bfm"}, 2},
      {{"e.bfm", "a.txt.bfm"}, 0},
      {{"c.txt.bfm", "c.txt.bfm"}, 3},
  };
  for (const auto& c : cases) {
    const std::string shown = ::testing::PrintToString(c.maps);
    const RunResult scan = run_check(dir(), c.maps);
    EXPECT_EQ(scan.status, c.status) << shown;

    // The reports as each map's check alone prints them, a blank line between them; the
    // bad-input lines on standard error.
    std::string reports;
    std::string errors;
    std::vector<std::string> verdicts;
    for (const std::string& map : c.maps) {
      const RunResult alone = run_check(dir(), {map});
      if (!alone.out.empty()) reports += (reports.empty() ? "" : "\n") + alone.out;
      errors += alone.err;
      verdicts.push_back(own_verdict(alone));
    }
    EXPECT_EQ(scan.err, errors) << shown;
    ASSERT_EQ(scan.out.substr(0, reports.size()), reports) << shown;

    // Then a blank line and the summary: a count, a heading, one line per map in the order
    // given, each ending with the verdict of its own report.
    const std::vector<std::string> summary = lines_of(scan.out.substr(reports.size()));
    ASSERT_EQ(summary.size(), c.maps.size() + 3) << shown << scan.out;
    EXPECT_EQ(summary[0], "") << shown;
    EXPECT_EQ(summary[1].rfind("summary of " + std::to_string(c.maps.size()) + " maps: ", 0), 0u)
        << summary[1];
    EXPECT_EQ(summary[2].rfind("map ", 0), 0u) << summary[2];
    const std::size_t verdict_column = summary[2].find("verdict");
    for (std::size_t i = 0; i < c.maps.size(); ++i) {
      const std::string& line = summary[3 + i];
      EXPECT_EQ(line.rfind(c.maps[i] + " ", 0), 0u) << line;
      EXPECT_EQ(line.substr(std::min(verdict_column, line.size())), verdicts[i]) << shown;
    }
  }
}

// One map prints its report alone, as the check of one map always has; a map that cannot be
// read prints nothing on standard output.
TEST_F(CheckScan, OneMapHasNoSummary) {
  const RunResult one = run_check(dir(), {"a.txt.bfm"});
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(one.out.find("summary of"), std::string::npos);
  EXPECT_EQ(lines_of(one.out).back(),
            "verdict: consistent, lengths not verified (no frequency: give --frequency MHZ)");
  const RunResult unreadable = run_check(dir(), {"d.bfm"});
  EXPECT_EQ(unreadable.status, 2);
  EXPECT_EQ(unreadable.out, "");
  EXPECT_EQ(lines_of(unreadable.err).size(), 1u) << unreadable.err;
}

// What a map's JSON lists as not verified, as the CSV's last column holds it.
std::string not_verified_of(const JsonValue& json) {
  std::string text;
  for (const JsonValue& item : json["not_verified"].items) {
    text += (text.empty() ? "" : "; ") + item["what"].text + " (" + item["why"].text + ")";
  }
  return text;
}

// The CSV holds a header and a row per map with the figures of that map's JSON, in plain
// decimal, and, last, what its JSON lists as not verified; a row for the map that cannot be
// read, with its reason.
TEST_F(CheckScan, CsvRowsCarryTheFiguresOfEachMapsJson) {
  const std::vector<std::string> maps = {"a.txt.bfm", "b.t7.bfm", "c.txt.bfm", "d.bfm", "e.bfm"};
  std::vector<std::string> arguments = maps;
  arguments.insert(arguments.end(), {"--csv", "scan.csv"});
  const RunResult scan = run_check(dir(), arguments);
  EXPECT_EQ(scan.status, 2);
  const std::string csv = file_contents(dir() / "scan.csv");
  const std::vector<std::vector<std::string>> records = csv_records(csv);
  ASSERT_EQ(records.size(), maps.size() + 1);
  const std::vector<std::string> header = {
      "map",     "table",    "side",           "table shape", "frequency from",
      "EMAX (MV/m)", "V0 (MV)", "E0 (MV/m)", "frequency (MHz)", "T",
      "crest phase (deg)", "tracker-view rms in the beam region (of EMAX)",
      "RF kick at +90 deg (MeV per cm of offset)", "focal length at +90 deg (m)", "verdict",
      "causes", "not verified", "pairs with", "join jump (of EMAX)", "element phase (deg)"};
  EXPECT_EQ(records[0], header);
  const std::regex plain_decimal("(-?[0-9]+(\\.[0-9]*[1-9])?)?");  // or empty

  for (std::size_t i = 0; i < maps.size(); ++i) {
    const std::vector<std::string>& row = records[i + 1];
    ASSERT_EQ(row.size(), header.size()) << maps[i];
    EXPECT_EQ(row[0], maps[i]);
    for (std::size_t column = 5; column < 14; ++column) {
      EXPECT_TRUE(std::regex_match(row[column], plain_decimal))
          << maps[i] << " " << header[column] << ": " << row[column];
    }
    const RunResult alone = run_check(dir(), {maps[i], "--json"});
    if (alone.status == 2) {
      EXPECT_EQ(row[14], "bad input");
      EXPECT_EQ("cavmap-check: " + row[15] + "\n", alone.err);
      for (std::size_t column = 1; column < 14; ++column) EXPECT_EQ(row[column], "") << column;
      EXPECT_EQ(row[16], "");
      continue;
    }
    const std::optional<JsonValue> json = read_json(alone.out);
    ASSERT_TRUE(json) << alone.out;
    EXPECT_EQ(row[16], not_verified_of(*json)) << maps[i];
    if (json->has("well_formed")) {
      // Without a record: its structure alone, not against a table.
      EXPECT_EQ(row[14], "well formed");
      EXPECT_TRUE(row[16].starts_with("the map against its table (no record beside the map"))
          << row[16];
      continue;
    }
    const JsonValue& driving = (*json)["driving"];
    EXPECT_EQ(row[1], (*json)["table_file"].text);
    EXPECT_EQ(row[2], std::to_string(static_cast<int>((*json)["side"].number)));
    EXPECT_FALSE(row[3].empty()) << maps[i];
    // Each figure as the JSON has it, to the digits the summary gives it.
    const auto same_figure = [&](std::size_t column, const JsonValue& value, int digits) {
      if (value.is_null()) {
        EXPECT_EQ(row[column], "") << maps[i] << " " << header[column];
        return;
      }
      ASSERT_FALSE(row[column].empty()) << maps[i] << " " << header[column];
      EXPECT_NEAR(std::strtod(row[column].c_str(), nullptr), value.number,
                  std::abs(value.number) * 0.6 * std::pow(10.0, 1 - digits))
          << maps[i] << " " << header[column];
    };
    same_figure(5, driving["emax"], 7);
    same_figure(6, driving["v0_mv"], 7);
    same_figure(7, driving["e0_mv_per_m"], 6);
    same_figure(8, driving["frequency_mhz"], 7);
    // T and the crest phase are the half's, in the tracker's convention.
    same_figure(9, driving["half"]["t"], 6);
    same_figure(10, driving["half"]["crest_phase_deg"], 6);
    same_figure(11, (*json)["tracker_view"]["rms_beam"], 3);
    // The RF focusing at +90 deg from the crest, at the inner offset (no focal length at v = c).
    const JsonValue& transverse = (*json)["transverse"];
    if (transverse.has("kick_mev_per_cm")) {
      same_figure(12, transverse["kick_mev_per_cm"].items[2], 5);
    } else {
      EXPECT_EQ(row[12], "") << maps[i];
    }
    EXPECT_EQ(row[13], "") << maps[i];
    EXPECT_EQ(row[4], driving["frequency_from"].is_null() ? "" : driving["frequency_from"].text);
    EXPECT_EQ(row[14], (*json)["verdict"].text);
    EXPECT_EQ(row[15].empty(), row[14] == "consistent") << row[15];
  }
  // The T7 file states its frequency, which verifies its lengths; the sample's is the one its
  // fields imply, which does not.
  EXPECT_EQ(records[2][4], "table");
  EXPECT_EQ(records[2][16], "");
  EXPECT_EQ(records[1][4], "estimated");
  EXPECT_EQ(records[1][14], "consistent");
  EXPECT_EQ(records[1][16], "lengths (no frequency: give --frequency MHZ)");

  // One map, asked for a CSV, gets a row too, and still no summary on the console.
  const RunResult one = run_check(dir(), {"b.t7.bfm", "--csv", "one.csv"});
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(csv_records(file_contents(dir() / "one.csv")).size(), 2u);
  EXPECT_EQ(one.out.find("summary of"), std::string::npos);
}

// A CSV that cannot be written is bad input, named, after every report and the summary; an
// old CSV is replaced whole or not at all.
TEST_F(CheckScan, CsvThatCannotBeWrittenIsBadInputAndLosesNothing) {
  const RunResult missing_folder =
      run_check(dir(), {"a.txt.bfm", "b.t7.bfm", "--csv", "no such folder/scan.csv"});
  EXPECT_EQ(missing_folder.status, 2);
  EXPECT_EQ(missing_folder.err.rfind("cavmap-check: no such folder/scan.csv: cannot write the "
                                     "summary: ",
                                     0),
            0u)
      << missing_folder.err;
  EXPECT_NE(missing_folder.out.find("summary of 2 maps"), std::string::npos);

  fs::create_directory(dir() / "a folder.csv");
  EXPECT_EQ(run_check(dir(), {"a.txt.bfm", "--csv", "a folder.csv"}).status, 2);

  write_file(dir() / "old.csv", "an old summary\r\n");
  const RunResult replaced = run_check(dir(), {"a.txt.bfm", "c.txt.bfm", "--csv", "old.csv"});
  EXPECT_EQ(replaced.status, 3);
  EXPECT_EQ(csv_records(file_contents(dir() / "old.csv")).size(), 3u);
  for (const auto& entry : fs::directory_iterator(dir())) {
    EXPECT_EQ(entry.path().filename().string().find(".cavmap-"), std::string::npos)
        << "left behind: " << entry.path();
  }
}

// --json: one array for several maps, each the object the map's check alone prints, and an
// object with the map's name and its bad-input line for a map that cannot be read; no
// report, no summary.
TEST_F(CheckScan, JsonIsOneArrayForSeveralMaps) {
  const RunResult scan = run_check(dir(), {"b.t7.bfm", "d.bfm", "c.txt.bfm", "--json"});
  EXPECT_EQ(scan.status, 2);
  const std::optional<JsonValue> all = read_json(scan.out);
  ASSERT_TRUE(all) << scan.out;
  ASSERT_EQ(all->kind, JsonValue::Kind::array);
  ASSERT_EQ(all->items.size(), 3u);
  for (const std::size_t i : {0u, 2u}) {
    const std::string map = i == 0 ? "b.t7.bfm" : "c.txt.bfm";
    const std::optional<JsonValue> alone = read_json(run_check(dir(), {map, "--json"}).out);
    ASSERT_TRUE(alone);
    EXPECT_EQ((*all)[i]["map"].text, map);
    EXPECT_EQ((*all)[i]["verdict"].text, (*alone)["verdict"].text);
    EXPECT_EQ((*all)[i].keys(), alone->keys());
  }
  EXPECT_EQ((*all)[1].keys(), (std::vector<std::string>{"map", "error"}));
  EXPECT_EQ((*all)[1]["map"].text, "d.bfm");
  EXPECT_EQ("cavmap-check: " + (*all)[1]["error"].text + "\n", scan.err);
}

}  // namespace
}  // namespace cavmap::testing
