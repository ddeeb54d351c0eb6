#include "check/command/check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "check/generated_table.h"
#include "check/report/report_text.h"
#include "e2e/json_value.h"
#include "e2e/run_cavmap.h"
#include "json/json_value.h"
#include "tm011_mode.h"

namespace cavmap {
namespace {

namespace fs = std::filesystem;
using testing::RunResult;
using testing::run_check;
using testing::ScratchDir;

// The bundled sample converted in a folder of its own, with the side and offset given.
class SampleMap {
 public:
  explicit SampleMap(int side = -1, const std::string& offset = "0") {
    fs::copy_file(fs::path(CAVMAP_SAMPLES_DIR) / "tm011.txt", dir_ / "tm011.txt");
    const RunResult run = testing::run_cavmap_with(
        dir_.path(), {"tm011.txt", "--side", std::to_string(side), "--offset", offset, "--no-asc"});
    if (run.status != 0) ADD_FAILURE() << run.out << run.err;
  }
  const fs::path& dir() const { return dir_.path(); }
  std::string map() const { return (dir_ / "tm011.txt.bfm").string(); }
  std::string table() const { return (dir_ / "tm011.txt").string(); }

 private:
  ScratchDir dir_;
};

// One map's check as its printers render it: the report's text, its JSON, the verdict line,
// and the findings' causes with their codes in the verdict's order.
struct Checked {
  int status = check_consistent;
  std::string report_text;
  JsonValue json;
  std::string verdict_line;
  std::vector<std::string> findings;
  std::vector<std::string> codes;
  std::string frequency_from;
  std::optional<double> frequency_mhz;
};

Checked rendered(const MapCheck& check) {
  Checked checked;
  checked.status = check.status;
  checked.report_text = check_text(check) + check.error;
  checked.json = check_json(check);
  if (check.report) {
    const Report& report = *check.report;
    checked.verdict_line = verdict_line(report);
    checked.findings = finding_texts(report);
    for (const Finding& finding : report.findings) {
      checked.codes.emplace_back(finding_row(finding.kind).code);
    }
    checked.frequency_from = report.driving.frequency_from;
    checked.frequency_mhz = report.driving.frequency_mhz;
  }
  return checked;
}

Checked check(const std::string& map, GivenSettings given = {}) {
  CheckOptions options;
  options.maps = {map};
  options.given = std::move(given);
  return rendered(check_map(options, map));
}

GivenSettings with_frequency(double mhz) {
  GivenSettings given;
  given.frequency = mhz;
  return given;
}
GivenSettings with_side(int side) {
  GivenSettings given;
  given.side = side;
  return given;
}
GivenSettings with_offset(double offset) {
  GivenSettings given;
  given.offset = offset;
  return given;
}
GivenSettings with_table(const std::string& table) {
  GivenSettings given;
  given.table = table;
  return given;
}

double figure(const JsonValue& json, std::initializer_list<const char*> path) {
  const JsonValue* value = &json;
  for (const char* key : path) value = &(*value)[key];
  return value->number;
}

// On the axis Ez = E0 cos(kz z): V0 = 2 E0 / kz, and the v = c voltage
// |∫ Ez e^{ikz} dz| = E0 k |1 + e^{ikL}| / (k^2 - kz^2); linear interpolation between points
// h apart errs by at most L E0 (h kz)^2 / 8.
TEST(Check, TheSamplesFiguresAreItsClosedForm) {
  const SampleMap sample;
  const double frequency = tm011::frequency_mhz();
  const Checked result = check(sample.map(), with_frequency(frequency));
  ASSERT_EQ(result.status, check_consistent) << result.report_text;
  const JsonValue& json = result.json;
  const double kz = tm011::kLongitudinalWavenumber;
  const double k = tm011::wavenumber();
  const double length = tm011::kCavityLength;
  const double e0 = tm011::kPeakEz;
  const double v0 = 2 * e0 / kz / 100;  // MV
  const double v = e0 * k * std::sqrt(2 + 2 * std::cos(k * length)) / (k * k - kz * kz) / 100;
  const auto linear_error = [&](double step) { return length * e0 * std::pow(step * kz, 2) / 8 / 100; };
  const double digits = 5e-6 * e0 * length / 100;  // the table's six digits
  const double bound = linear_error(length / 160) + linear_error(length / 98) + digits;
  EXPECT_NEAR(figure(json, {"energy_gain", "map", "v0_mv"}), v0, bound);
  EXPECT_NEAR(figure(json, {"energy_gain", "table", "v0_mv"}), v0, bound);
  EXPECT_NEAR(figure(json, {"energy_gain", "map", "v_mv"}), v, bound);
  EXPECT_NEAR(figure(json, {"driving", "e0_mv_per_m"}), 2 * e0 / std::numbers::pi,
              bound / v0 * e0);
  EXPECT_NEAR(figure(json, {"energy_gain", "map", "transit_time_factor"}), v / v0, 2 * bound / v0);
  // Ampere's law by central differences errs by (h k)^2 / 6, and the digits by their rounding.
  const double dr = tm011::kCavityRadius / 40;
  const double dz = length / 160;
  const double truncation =
      (std::pow(dr * tm011::kRadialWavenumber, 2) + std::pow(dz * kz, 2)) / 6;
  const double rounding = 5e-6 / (2 * std::min(dr * tm011::kRadialWavenumber, dz * kz));
  EXPECT_NEAR(figure(json, {"table_physics", "ampere_mhz"}) / frequency, 1.0, truncation + rounding);
  // The map is the one this program makes from the table, bit for bit.
  EXPECT_EQ(figure(json, {"faithfulness", "e", "largest"}), 0.0);
  EXPECT_EQ(figure(json, {"faithfulness", "b", "largest"}), 0.0);
  // The report: seven sections, six judged, the verdict last; the same verdict in the JSON.
  EXPECT_EQ(result.report_text.find("settings: table " + sample.table() + " (record), side -1 "
                                    "(record), offset 0 cm (record), frequency "),
            0u);
  for (const char* title : {"\n1. faithfulness", "\n2. resolution", "\n3. the axis",
                            "\n4. the table's own physics", "\n5. the map's own physics",
                            "\n6. the map as the tracker sees it", "\n7. how to drive the map"}) {
    EXPECT_NE(result.report_text.find(title), std::string::npos) << title;
  }
  EXPECT_TRUE(result.report_text.ends_with("\n\nverdict: consistent\n"));
  EXPECT_EQ(json["verdict"].text, "consistent");
  EXPECT_EQ(result.verdict_line, "verdict: consistent");
}

TEST(Check, WithoutAFrequencyTheLengthsAreNotVerified) {
  const SampleMap sample;
  const Checked result = check(sample.map());
  EXPECT_EQ(result.status, check_consistent);
  EXPECT_EQ(result.verdict_line,
            "verdict: consistent, lengths not verified (no frequency: give --frequency MHZ)");
  EXPECT_EQ(result.json["not_verified"][0]["what"].text, "lengths");
}

// A generated half cell converted in a folder of its own: a T7 file whose second line (the
// frequency) is `frequency`, or with none an SHY table; side -1 unless given.
class HalfCellMap {
 public:
  explicit HalfCellMap(std::optional<std::string> frequency, int side = -1)
      : name_(frequency ? "cell.T7" : "cell.txt") {
    const fs::path table = dir_ / name_;
    std::vector<std::string> arguments{"--half", "--output", table.string()};
    if (frequency) arguments.insert(arguments.end(), {"--format", "t7"});
    EXPECT_EQ(testing::run_fieldgen(arguments), 0);
    if (frequency) {
      std::string text = testing::file_contents(table);
      const std::size_t second = text.find('\n') + 1;
      text.replace(second, text.find('\n', second) - second, *frequency);
      testing::write_file(table, text);
    }
    const RunResult run =
        testing::run_cavmap_with(dir_.path(), {name_, "--side", std::to_string(side), "--no-asc"});
    if (run.status != 0) ADD_FAILURE() << run.out << run.err;
  }
  const fs::path& dir() const { return dir_.path(); }
  std::string map_name() const { return name_ + ".bfm"; }
  std::string map() const { return (dir_ / map_name()).string(); }
  fs::path record() const { return dir_ / (name_ + ".bfm.json"); }

 private:
  ScratchDir dir_;
  std::string name_;
};

// A frequency a table or its record states is held to the command line's rule: 0 is none
// stated (as static solvers write it), a negative one a finding of section 4 that names
// it, and the tracking then takes the frequency the table's fields imply, labelled so.
TEST(Check, AStatedFrequencyOfZeroIsNoneAndANegativeOneIsAFinding) {
  const double frequency = tm011::frequency_mhz();
  const HalfCellMap zero("0");
  const Checked none = check(zero.map());
  EXPECT_EQ(none.status, check_consistent) << none.report_text;
  EXPECT_EQ(none.verdict_line,
            "verdict: consistent, lengths not verified (no frequency: give --frequency MHZ)");
  EXPECT_EQ(none.frequency_from, "estimated");

  const HalfCellMap negative("-3023.7");
  const Checked refused = check(negative.map());
  EXPECT_EQ(refused.status, check_finding) << refused.report_text;
  const std::string finding =
      "the frequency the table states, -3023.7 MHz, is not above 0: not used";
  EXPECT_EQ(refused.findings, std::vector<std::string>{finding});
  EXPECT_EQ(refused.verdict_line,
            "verdict: 1 finding: " + finding +
                "; lengths not verified (no frequency: give --frequency MHZ)");
  EXPECT_EQ(refused.frequency_from, "estimated");
  EXPECT_NEAR(*refused.frequency_mhz / frequency, 1.0, 1e-3);
  EXPECT_NE(refused.report_text.find("no frequency (the table states -3023.7 MHz, which is none)"),
            std::string::npos);
  EXPECT_EQ(refused.json["settings"]["refused_frequencies"][0]["mhz"].number,
            static_cast<double>(-3023.7f));

  // A record edited to -1 beside a table that states its frequency: the record is named, and
  // the table's own frequency is tracked at.
  const HalfCellMap stated("3023.7");
  std::string record = testing::file_contents(stated.record());
  const std::size_t at = record.find("\"frequency_mhz\": ");
  ASSERT_NE(at, std::string::npos);
  const std::size_t from = at + std::strlen("\"frequency_mhz\": ");
  record.replace(from, record.find_first_of(",\n", from) - from, "-1");
  testing::write_file(stated.record(), record);
  const Checked edited = check(stated.map());
  EXPECT_EQ(edited.findings,
            std::vector<std::string>{
                "the frequency the record states, -1 MHz, is not above 0: not used"});
  EXPECT_EQ(edited.frequency_from, "table");
  EXPECT_NEAR(*edited.frequency_mhz, 3023.7, 1e-3);
}

// A particle from rest (--energy 0) is labelled so and tracked where it can start; from the
// first plane of a half cell's side 1 map, the table's far end, where the field is all but
// 0, it cannot: one line of section 3 says so, and nothing is judged a finding.
TEST(Check, ParticlesFromRestStartOnlyWhereTheFieldCanMoveThem) {
  const std::string frequency = std::to_string(tm011::frequency_mhz());
  const HalfCellMap downstream(std::nullopt, -1);
  const RunResult run =
      run_check(downstream.dir(), {downstream.map_name(), "--frequency", frequency, "--particle",
                                   "e", "--energy", "0", "--json"});
  EXPECT_EQ(run.status, check_consistent) << run.out << run.err;
  const std::optional<JsonValue> read = testing::read_json(run.out);
  ASSERT_TRUE(read) << run.out;
  const JsonValue& json = *read;
  EXPECT_EQ(json["driving"]["particle"]["name"].text, "electrons from rest");
  EXPECT_EQ(json["driving"]["particle"]["kinetic_mev"].number, 0.0);
  const JsonValue& tracked = json["energy_gain"]["tracking"]["particle_tracked"];
  EXPECT_TRUE(tracked["map"]["gains"].boolean);
  EXPECT_TRUE(tracked["table"]["gains"].boolean);
  // Electrons (charge -e) from the peak of Ez > 0 start where cos phi < 0 or, with the field
  // 0 at the start, at phi = 90 degrees: the crest lies there or beyond.
  EXPECT_GE(tracked["map"]["crest_phase_deg"].number, 90.0);

  const HalfCellMap upstream(std::nullopt, 1);
  const RunResult far_end = run_check(
      upstream.dir(),
      {upstream.map_name(), "--frequency", frequency, "--particle", "e", "--energy", "0"});
  EXPECT_EQ(far_end.status, check_consistent) << far_end.out << far_end.err;
  const std::string line =
      "\n  electrons from rest: from rest it cannot start: the field at s = 0 is ";
  EXPECT_NE(far_end.out.find(line), std::string::npos) << far_end.out;
  EXPECT_EQ(far_end.out.find("electrons from rest: map:"), std::string::npos);
  EXPECT_EQ(far_end.out.find("electrons from rest: table:"), std::string::npos);
  EXPECT_NE(far_end.out.find("\nverdict: consistent\n"), std::string::npos);
}

// Every v = c line names its charge: +e without a particle; the particle's when one is
// named, alone (that particle at v = c, no other v = c lines) or with its energy (the v = c
// lines beside it); an electron at v = c crests half a turn from +e.
TEST(Check, TheSpeedOfLightLinesAreForTheChargeNamed) {
  const SampleMap sample;
  const std::string frequency = std::to_string(tm011::frequency_mhz());
  const RunResult plain = run_check(sample.dir(), {"tm011.txt.bfm", "--frequency", frequency});
  EXPECT_NE(plain.out.find("\n  v = c (charge +e): map: crest phase "), std::string::npos);
  EXPECT_NE(plain.out.find("; v = c, charge +e\n"), std::string::npos) << plain.out;
  const RunResult alone =
      run_check(sample.dir(), {"tm011.txt.bfm", "--frequency", frequency, "--particle", "e"});
  EXPECT_EQ(alone.status, check_consistent) << alone.err;
  EXPECT_NE(alone.out.find("\n  v = c (charge -e): map: crest phase "), std::string::npos);
  EXPECT_EQ(alone.out.find("(charge +e)"), std::string::npos) << alone.out;
  EXPECT_NE(alone.out.find("; electrons at v = c (charge -e)\n"), std::string::npos) << alone.out;
  EXPECT_NE(alone.out.find("at beta = 1 (v = c)"), std::string::npos) << alone.out;
  const RunResult ions = run_check(sample.dir(), {"tm011.txt.bfm", "--frequency", frequency,
                                                  "--particle", "3727.379:+2", "--energy", "10"});
  EXPECT_EQ(ions.status, check_consistent) << ions.err;
  const std::string who = "10 MeV particles of rest energy 3727.379 MeV and charge +2e";
  EXPECT_NE(ions.out.find("\n  " + who + ": map: crest phase "), std::string::npos) << ions.out;
  EXPECT_NE(ions.out.find("; " + who + " (charge +2e) entering at s = 0\n"), std::string::npos);
  EXPECT_NE(ions.out.find("\n  v = c (charge +2e): map: "), std::string::npos);
  // The sample is a whole structure: its row is the map's, never a half's.
  EXPECT_NE(ions.out.find("\n  v = c (charge +2e), map (the map): "), std::string::npos);
  EXPECT_NE(ions.out.find("; T(beta) = "), std::string::npos);
}

// A particle too slow to cross the map within the tracking's budget is not tracked: the
// verdict names it among what was not verified (status 0), never a particle that stops.
TEST(Check, ACaseOverTheStepBudgetIsNotVerifiedNeverAStop) {
  const SampleMap sample;
  CheckOptions options;
  options.maps = {sample.map()};
  options.given.frequency = tm011::frequency_mhz();
  options.particle = Particle{{1e6, 1}, 1e-6};
  const Checked result = rendered(check_map(options, sample.map()));
  EXPECT_EQ(result.status, check_consistent) << result.report_text;
  const std::string why = "not tracked: it needs more than 2000000 steps";
  EXPECT_EQ(result.verdict_line,
            "verdict: consistent, the crest gain of 1e-06 MeV particles of rest energy 1000000 MeV "
            "(map against table) not verified (" +
                why +
                "); how to drive the map for 1e-06 MeV "
                "particles of rest energy 1000000 MeV not verified (" +
                why + ")");
  EXPECT_EQ(result.report_text.find("stops or turns back"), std::string::npos);
  EXPECT_NE(result.report_text.find(": map: not tracked (it needs more than 2000000 steps)"),
            std::string::npos);
  const JsonValue& unverified = result.json["not_verified"];
  ASSERT_EQ(unverified.items.size(), 2u);
  EXPECT_EQ(unverified.items[0]["why"].text, why);
  EXPECT_FALSE(
      result.json["energy_gain"]["tracking"]["particle_tracked"]["map"]["tracked"].boolean);
}

// A map that is not what this program makes from the table is found, and the cause named.
TEST(Check, AMapNotMadeFromTheTableAsCheckedIsAFinding) {
  const SampleMap upstream(1, "0.5");
  // Checked as the downstream half: the map matches side 1, not -1.
  Checked result = check(upstream.map(), with_side(-1));
  EXPECT_EQ(result.status, check_finding);
  EXPECT_NE(result.verdict_line.find("the map matches side 1, not -1"), std::string::npos)
      << result.verdict_line;
  // A map made without an offset, checked with one.
  const SampleMap sample;
  result = check(sample.map(), with_offset(0.5));
  EXPECT_NE(result.verdict_line.find("the map matches offset 0 cm, not 0.5 cm"), std::string::npos)
      << result.verdict_line;

  // One value edited by hand: matches no side or offset.
  std::string bytes = testing::file_contents(sample.map());
  const std::size_t point = (50 * 39 + 19) * 39 + 19;
  float ez = 0.0f;
  std::memcpy(&ez, bytes.data() + point * 32 + 4 + 8, 4);
  ez += 0.01f;
  std::memcpy(bytes.data() + point * 32 + 4 + 8, &ez, 4);
  testing::write_file(sample.map(), bytes);
  result = check(sample.map());
  EXPECT_EQ(result.status, check_finding);
  ASSERT_EQ(result.findings.size(), 1u);
  EXPECT_TRUE(result.findings[0].starts_with("E of the map differs from the table's by 0.01"))
      << result.findings[0];
  EXPECT_EQ(result.codes, std::vector<std::string>{"faithfulness.e"});
  EXPECT_TRUE(result.json["faithfulness"]["matches"].is_null());
  EXPECT_NE(result.report_text.find("the map matches neither side with this offset or none"),
            std::string::npos);
}

TEST(Check, ATableChangedSinceTheMapWasMadeIsAFinding) {
  const SampleMap sample;
  // The same field, another file: a blank line more.
  testing::write_file(sample.table(), testing::file_contents(sample.table()) + "\n");
  Checked result = check(sample.map());
  EXPECT_EQ(result.status, check_finding);
  EXPECT_EQ(result.findings,
            std::vector<std::string>{"the table has changed since the map was made (its "
                                     "SHA-256 is not the record's)"});
  EXPECT_EQ(result.codes, std::vector<std::string>{"record.table_changed"});
  EXPECT_EQ(result.json["finding_codes"]["record"][0].text, "record.table_changed");
  // Another file given as the table.
  fs::copy_file(sample.table(), sample.dir() / "other.txt");
  result = check(sample.map(), with_table((sample.dir() / "other.txt").string()));
  EXPECT_EQ(result.findings,
            std::vector<std::string>{"the table is not the one the map was made from (its "
                                     "SHA-256 is not the record's)"});
  EXPECT_EQ(result.codes, std::vector<std::string>{"record.table_not_the_records"});
}

// An offset beyond XAPER moves every point of the mesh beyond it: the sections that compare
// points say they compared none, rather than giving figures of nothing.
TEST(Check, AMeshMovedBeyondXaperIsSaidToCompareNothing) {
  const SampleMap sample(-1, "100");
  const Checked result = check(sample.map());
  EXPECT_NE(result.report_text.find("  points within XAPER: 0\n  no point of the map lies within "
                                    "XAPER of the table's axis: nothing compared\n"),
            std::string::npos)
      << result.report_text;
  EXPECT_NE(result.report_text.find("interior points (150579 left out: not interpolated or on the "
                                    "border): no point to take it at, nothing to judge\n"),
            std::string::npos)
      << result.report_text;
  EXPECT_EQ(result.report_text.find("nan"), std::string::npos) << result.report_text;
}

// Bad input: exit status 2 and one line on standard error naming the file and why.
TEST(Check, BadInputIsOneLineNamingTheFileAndWhy) {
  const SampleMap sample;
  const fs::path dir = sample.dir();
  std::string map = testing::file_contents(sample.map());
  testing::write_file(dir / "cut.bfm", map.substr(0, 1000 * 32 + 5));
  testing::write_file(dir / "big.bfm", map + "x");
  // A fault far into the file, beyond the first block read: record 5000's trailing word in
  // the other byte order.
  std::string late = map;
  late.replace(4999 * 32 + 28, 4, std::string("\x00\x00\x00\x18", 4));
  testing::write_file(dir / "late.bfm", late);
  fs::copy_file(sample.map(), dir / "alone.bfm");
  fs::copy_file(sample.map(), dir / "bad.bfm");
  testing::write_file(dir / "bad.bfm.json", "{\"program\": ");
  fs::copy_file(sample.map(), dir / "gone.bfm");
  testing::write_file(dir / "gone.bfm.json",
                      std::string(testing::file_contents(dir / "tm011.txt.bfm.json"))
                          .replace(testing::file_contents(dir / "tm011.txt.bfm.json")
                                       .find("\"tm011.txt\""),
                                   11, "\"gone.txt\""));
  testing::write_file(dir / "words.txt", "Not a table at all.\n");
  const struct {
    std::vector<std::string> arguments;
    std::string line;
  } cases[] = {
      {{"missing.bfm"}, "cavmap-check: missing.bfm: No such file or directory\n"},
      {{"cut.bfm", "--table", "tm011.txt"},
       "cavmap-check: cut.bfm: truncated: 1000 whole records of 150579 and 5 bytes of the next\n"},
      {{"late.bfm", "--table", "tm011.txt"},
       "cavmap-check: late.bfm: record 5000: trailing length word is 402653184, not 24 (the map "
       "was written on a machine of the other byte order)\n"},
      {{"big.bfm", "--table", "tm011.txt"},
       "cavmap-check: big.bfm: wrong size: 4818529 bytes, a map is 4818528 (150579 records of "
       "32 bytes)\n"},
      {{"bad.bfm"}, "cavmap-check: bad.bfm.json: not JSON: expected a value at line 1\n"},
      {{"gone.bfm"}, "cavmap-check: gone.txt: No such file or directory (the table its record "
                     "names; give --table)\n"},
      {{"alone.bfm", "--table", "words.txt"}, "cavmap-check: words.txt: "},
      {{"alone.bfm", "--table", "tm011.txt.bfm"}, "cavmap-check: tm011.txt.bfm: "},
  };
  for (const auto& c : cases) {
    const RunResult run = run_check(dir, c.arguments);
    EXPECT_EQ(run.status, check_bad_input) << c.arguments[0] << run.out;
    EXPECT_TRUE(run.err.starts_with(c.line)) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

// A file given as the map that is something else is one line saying what it is and what to
// give instead, as the conversion says of a map given as its table; a map damaged after its
// first length word keeps the fault of its records.
TEST(Check, AFileThatIsNotAMapIsNamedForWhatItIs) {
  const SampleMap sample;
  const fs::path dir = sample.dir();
  ASSERT_EQ(testing::run_fieldgen({"--format", "t7", "--nr", "5", "--nz", "9", "--output",
                                   (dir / "cell.t7").string()}),
            0);
  ASSERT_EQ(testing::run_fieldgen({"--format", "sf7", "--nr", "5", "--nz", "9", "--crlf",
                                   "--output", (dir / "OUTSF7.TXT").string()}),
            0);
  ASSERT_EQ(testing::run_cavmap_with(dir, {"cell.t7", "--side", "1"}).status, 0);
  fs::copy_file(dir / "tm011.txt", dir / "my cell.txt");
  fs::copy_file(dir / "cell.t7.bfm.json", dir / "copy of a record");
  testing::write_file(dir / "notes.bfm", "Not a table at all.\n");
  testing::write_file(dir / "picture.bfm", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  // The first record's trailing length word damaged: a map, not something else.
  std::string map = testing::file_contents(sample.map());
  map[28] = 'x';
  testing::write_file(dir / "damaged.bfm", map);
  const char* const table_words = " is a field table, not a map: convert it first (cavmap ";
  const char* const table_sides = " --side 1 or --side -1), then check its .bfm\n";
  const struct {
    std::vector<std::string> arguments;
    std::string line;
  } cases[] = {
      {{"tm011.txt"}, std::string("tm011.txt") + table_words + "tm011.txt" + table_sides},
      {{"../" + dir.filename().string() + "/cell.t7", "--table", "tm011.txt"},
       "../" + dir.filename().string() + "/cell.t7" + table_words + "../" +
           dir.filename().string() + "/cell.t7" + table_sides},
      {{"OUTSF7.TXT"}, std::string("OUTSF7.TXT") + table_words + "OUTSF7.TXT" + table_sides},
      {{"my cell.txt"}, std::string("my cell.txt") + table_words + "\"my cell.txt\"" + table_sides},
      {{"cell.t7.asc", "--structure"},
       "cell.t7.asc is a text map that cavmap wrote, not a binary map: check its .bfm "
       "(cell.t7.bfm)\n"},
      {{"cell.t7.bfm.json"},
       "cell.t7.bfm.json is the record of a map that cavmap wrote, not a map: check the map "
       "itself (cell.t7.bfm)\n"},
      {{"copy of a record"},
       "copy of a record is the record of a map that cavmap wrote, not a map: check the map "
       "itself\n"},
      {{"notes.bfm"},
       "notes.bfm is a text file, not a map: give the binary map (.bfm) that cavmap wrote\n"},
      {{"picture.bfm"},
       "picture.bfm is not a map: it does not begin with the length word 24 that frames each "
       "of a map's records; give the binary map (.bfm) that cavmap wrote\n"},
      {{"damaged.bfm"}, "damaged.bfm: record 1: trailing length word is "},
  };
  for (const auto& c : cases) {
    const RunResult run = run_check(dir, c.arguments);
    EXPECT_EQ(run.status, check_bad_input) << c.arguments[0] << run.out;
    EXPECT_TRUE(run.err.starts_with("cavmap-check: " + c.line)) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

// The check follows only what a record may name: a regular file, named relative to the map's
// folder (or, for maps on another drive than their table, by its absolute path). A device, a
// pipe or a folder is one line, and is never read; given with --table, any file is read, and
// one that never ends a line ends the reading.
TEST(Check, ARecordNamesOnlyARegularFile) {
  const SampleMap sample;
  const fs::path dir = sample.dir();
  const std::string record = testing::file_contents(dir / "tm011.txt.bfm.json");
  const std::string named = "\"tm011.txt\"";
  fs::create_directory(dir / "maps");
  fs::create_directory(dir / "folder");
  fs::create_symlink("/dev/zero", dir / "maps" / "zero");
  ASSERT_EQ(mkfifo((dir / "maps" / "fifo").c_str(), 0600), 0);
  // The map in maps/ whose record names `table`.
  const auto map_naming = [&](const std::string& map, const std::string& table) {
    fs::copy_file(sample.map(), dir / "maps" / map);
    std::string text = record;
    text.replace(text.find(named), named.size(), "\"" + table + "\"");
    testing::write_file(dir / "maps" / (map + ".json"), text);
    return "maps/" + map;
  };
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string line;  // the start of standard error
  } cases[] = {
      {{map_naming("zero.bfm", "zero")},
       check_bad_input,
       "cavmap-check: maps/zero: not a regular file but a device, a pipe or a socket (the table "
       "its record names; give --table)\n"},
      {{map_naming("fifo.bfm", "fifo")},
       check_bad_input,
       "cavmap-check: maps/fifo: not a regular file but a device, a pipe or a socket (the table "
       "its record names; give --table)\n"},
      {{map_naming("folder.bfm", "../folder")},
       check_bad_input,
       "cavmap-check: maps/../folder: Is a directory (the table its record names; give "
       "--table)\n"},
      {{map_naming("root.bfm", "/dev/zero")},
       check_bad_input,
       "cavmap-check: /dev/zero: not a regular file but a device, a pipe or a socket (the table "
       "its record names; give --table)\n"},
      // A regular file that is no table is read, and refused as the reader refuses it.
      {{map_naming("passwd.bfm", "/etc/passwd")}, check_bad_input, "cavmap-check: /etc/passwd: "},
      {{"maps/zero.bfm", "--table", "/dev/zero"},
       check_bad_input,
       "cavmap-check: /dev/zero: Not a field table: a line (from byte 0) runs on beyond 1048576 "
       "bytes (1 MiB) without a line end.\n"},
      // Relative to the map's folder, "../" included: the sample's own table.
      {{map_naming("up.bfm", "../tm011.txt"), "--frequency", "3023.7"}, check_consistent, ""},
  };
  for (const auto& c : cases) {
    const RunResult run = run_check(dir, c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments[0] << run.err;
    EXPECT_TRUE(run.err.starts_with(c.line)) << run.err;
    EXPECT_EQ(c.line.empty(), run.err.empty()) << run.err;
  }
}

TEST(Check, ABadCommandLineIsUsageStatus64) {
  const ScratchDir dir;
  const std::vector<std::string> cases[] = {
      {},
      {"m.bfm", "--side", "2"},
      {"m.bfm", "--frequency", "-5"},
      {"m.bfm", "--particle", "e", "--energy", "-1"},
      {"m.bfm", "--energy", "1"},  // an energy needs its particle
      {"m.bfm", "--particle", "939.294:0"},
      {"m.bfm", "--particle", "939.294:-1.5", "--energy", "1"},
      {"m.bfm", "--particle", "h-"},
      {"m.bfm", "--offset", "nan"},
      {"m.bfm", "--offset", "1e40"},  // beyond single precision, which cavmap refuses too
      {"m.bfm", "--table"},
      {"m.bfm", "--bogus"},
      {"m.bfm", "--structure", "--table", "t.txt"},
  };
  for (const auto& arguments : cases) {
    const RunResult run = run_check(dir.path(), arguments);
    EXPECT_EQ(run.status, check_usage) << run.err;
    EXPECT_TRUE(run.err.starts_with("cavmap-check: ")) << run.err;
    EXPECT_TRUE(run.err.ends_with(" (see cavmap-check --help)\n")) << run.err;
  }
  const RunResult help = run_check(dir.path(), {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("usage: cavmap-check MAP.bfm")) << help.out;
}

TEST(Check, TheJsonIsTheReportsFiguresAndGoesToAFileToo) {
  const SampleMap sample;
  const RunResult run =
      run_check(sample.dir(), {"tm011.txt.bfm", "--json", "--json-file", "report.json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const JsonRead printed = read_json(run.out);
  ASSERT_TRUE(printed.value) << printed.fault;
  EXPECT_EQ(testing::file_contents(sample.dir() / "report.json"), run.out);
  const std::vector<std::string> keys = {
      "map",        "table_file",  "settings",      "table",         "side",
      "offset_cm",  "xaper_cm",    "record",        "thresholds",    "faithfulness",
      "resolution", "energy_gain", "table_physics", "map_physics",   "tracker_view",
      "driving",    "transverse",  "table_shape", "findings",      "finding_codes",
      "not_verified", "verdict"};
  EXPECT_EQ(printed.value->keys(), keys);
  const RunResult text = run_check(sample.dir(), {"tm011.txt.bfm"});
  char line[80];
  std::snprintf(line, sizeof line, "map: V0 = %.7g MV",
                figure(*printed.value, {"energy_gain", "map", "v0_mv"}));
  EXPECT_NE(text.out.find(line), std::string::npos) << line;
  // The RF focusing: its keys in order, each list over the three phases, and its kick in the
  // text as in the JSON.
  const JsonValue& transverse = (*printed.value)["transverse"];
  const std::vector<std::string> transverse_keys = {
      "piece", "sigma_h", "offsets_cm", "delta_deg", "crest_phase_deg", "kick_mev_per_cm",
      "kick_electric_mev_per_cm", "kick_magnetic_mev_per_cm", "kick_table_mev_per_cm",
      "kick_table_electric_mev_per_cm", "kick_table_magnetic_mev_per_cm",
      "kick_paraxial_mev_per_cm", "focal_length_m", "kick_mev_per_cm_outer",
      "electric_difference", "magnetic_difference", "offset_spread", "judged", "threshold",
      "scan"};
  EXPECT_EQ(transverse.keys(), transverse_keys);
  // The whole turn: 73 phases in steps of 5 deg, each list over them, its -90, 0 and +90 deg
  // the section's own kicks.
  const JsonValue& scan = transverse["scan"];
  EXPECT_EQ(scan.keys(), (std::vector<std::string>{"step_deg", "delta_deg", "kick_mev_per_cm",
                                                   "kick_table_mev_per_cm",
                                                   "kick_paraxial_mev_per_cm", "gain_mev"}));
  EXPECT_EQ(scan["step_deg"].number, 5);
  for (const char* key : {"delta_deg", "kick_mev_per_cm", "kick_table_mev_per_cm",
                          "kick_paraxial_mev_per_cm", "gain_mev"}) {
    EXPECT_EQ(scan[key].items.size(), 73u) << key;
  }
  EXPECT_EQ(scan["delta_deg"].items.front().number, -180);
  EXPECT_EQ(scan["delta_deg"].items.back().number, 180);
  for (std::size_t p = 0; p < 3; ++p) {
    EXPECT_EQ(scan["kick_mev_per_cm"].items[18 * (p + 1)].number,
              transverse["kick_mev_per_cm"].items[p].number);
  }
  EXPECT_EQ(transverse["piece"].text, "map");  // the sample is a whole cavity
  EXPECT_EQ(transverse["sigma_h"].number, -1);
  EXPECT_TRUE(transverse["focal_length_m"].is_null());  // v = c
  ASSERT_EQ(transverse["kick_mev_per_cm"].items.size(), 3u);
  std::snprintf(line, sizeof line, "delta -90 deg: map %.5g (electric %.5g",
                transverse["kick_mev_per_cm"].items[0].number,
                transverse["kick_electric_mev_per_cm"].items[0].number);
  EXPECT_NE(text.out.find(line), std::string::npos) << line;
  EXPECT_NE(text.out.find("\n8. the RF focusing"), std::string::npos);
}

// The region section 6 judges: below a bore of metal inside XAPER, else up to XAPER, or the
// radius given. The table's nodes are 0.125 cm apart out to 2 cm, so XAPER is 1.9 cm.
TEST(Check, TheBeamRegionIsBelowTheBoreUpToXaperOrAsGiven) {
  struct Case {
    const char* what;
    double metal_from_r;  // nodes at this r and beyond, over 2 < z < 3.5 cm, hold no field
    std::optional<double> given;
    double radius;
    bool below;
  };
  const Case cases[] = {
      {"a bore of metal", 1.0, std::nullopt, 1.0, true},
      {"a bore of metal, a radius given", 1.0, 0.5, 0.5, false},
      {"no metal", 10.0, std::nullopt, 1.9, false},
      {"metal beyond XAPER alone", 2.0, std::nullopt, 1.9, false},
  };
  for (const Case& c : cases) {
    testing::GeneratedTable generated;
    generated.field = [](double r, double z) {
      return testing::NodeField{0.5 * r, 10.0 + 0.1 * z, 100.0 + 200.0 * r};
    };
    generated.metal = [&c](double r, double z) { return r >= c.metal_from_r - 1e-9 && z > 2.0 && z < 3.5; };
    const testing::TableOnDisk table(generated);
    const RunResult run = testing::run_cavmap_with(table.dir(), {"table.t7", "--side", "-1", "--no-asc"});
    ASSERT_EQ(run.status, 0) << c.what << run.out << run.err;
    CheckOptions options;
    const std::string map = (table.dir() / "table.t7.bfm").string();
    options.maps = {map};
    options.beam_radius_cm = c.given;
    const MapCheck result = check_map(options, map);
    const JsonValue json = check_json(result);
    ASSERT_TRUE(json["tracker_view"].kind == JsonValue::Kind::object) << c.what << result.error;
    EXPECT_NEAR(figure(json, {"tracker_view", "beam_radius_cm"}), c.radius, 1e-6) << c.what;
    EXPECT_EQ(json["tracker_view"]["beam_below_radius"].boolean, c.below) << c.what;
  }
}


// A generated half cell converted on both sides, each in a folder of its own (the pair is
// matched by the table's digest, side and offset, never by name); `table_text`, when given,
// stands for the generated table.
class HalfCellPair {
 public:
  explicit HalfCellPair(const std::string& table_text = {}) {
    const fs::path table = dir_ / "half.sf7";
    if (table_text.empty()) {
      EXPECT_EQ(testing::run_fieldgen({"--half", "--format", "sf7", "--output", table.string()}), 0);
    } else {
      testing::write_file(table, table_text);
    }
    for (const char* side : {"1", "-1"}) {
      const fs::path folder = dir_ / (std::string("side") + side);
      fs::create_directory(folder);
      fs::copy_file(table, folder / "half.sf7");
      const RunResult run =
          testing::run_cavmap_with(folder, {"half.sf7", "--side", side, "--no-asc"});
      if (run.status != 0) ADD_FAILURE() << run.out << run.err;
    }
  }
  const fs::path& dir() const { return dir_.path(); }
  static std::string up() { return "side1/half.sf7.bfm"; }
  static std::string down() { return "side-1/half.sf7.bfm"; }

 private:
  ScratchDir dir_;
};

// The generator's half cell: its TM011 frequency.
constexpr const char* half_cell_mhz = "3023.697437";

TEST(CheckPair, AHalfCellsTwoMapsMeetWithoutAJumpAndGiveEachElementsPhase) {
  const HalfCellPair pair;
  // Down first: the order given does not matter.
  const RunResult run = run_check(pair.dir(), {HalfCellPair::down(), HalfCellPair::up(), "--json",
                                               "--frequency", half_cell_mhz});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const JsonRead read = read_json(run.out);
  ASSERT_TRUE(read.value) << read.fault;
  const JsonValue& down = read.value->items.at(0);
  const JsonValue& up = read.value->items.at(1);
  EXPECT_EQ(down["pair"]["with"].text, HalfCellPair::up());
  EXPECT_EQ(up["pair"]["with"].text, HalfCellPair::down());
  EXPECT_LT(figure(up, {"pair", "join", "largest"}), 1e-6);
  EXPECT_GT(figure(up, {"pair", "join", "points"}), 100);
  EXPECT_TRUE(up["pair"]["findings"].items.empty());
  // The elements in the tracker's order, named; v = c: phi2 - phi1 = w L / c, t(L) = L / c.
  const JsonValue& elements = up["pair"]["elements"];
  ASSERT_EQ(elements.items.size(), 2u);
  EXPECT_EQ(elements.items[0]["map"].text, HalfCellPair::up());
  EXPECT_EQ(elements.items[1]["map"].text, HalfCellPair::down());
  EXPECT_EQ(figure(elements.items[1], {"side"}), -1);
  // L is the maps' own (their planes' z in single precision).
  const double length = figure(up, {"pair", "join", "s_cm"});
  EXPECT_NEAR(length, tm011::kCavityLength / 2, 1e-6);
  const double omega = 2 * std::numbers::pi * 3023.697437e6;
  EXPECT_NEAR(figure(elements.items[1], {"enters_at_ns"}), length / tm011::kSpeedOfLight * 1e9,
              1e-6);
  const double turn_deg = omega * length / tm011::kSpeedOfLight * 180 / std::numbers::pi;
  const double phi1 = figure(elements.items[0], {"phase_deg"});
  const double phi2 = figure(elements.items[1], {"phase_deg"});
  EXPECT_NEAR(std::remainder(phi2 - phi1 - turn_deg, 360.0), 0.0, 1e-6);
  // The cell is symmetric about the join: the second element's phase is 0.
  EXPECT_NEAR(phi2, 0.0, 1e-3);
  // Each map's own cell (its half mirrored) gives the same, with no names.
  const JsonValue& own = down["driving"]["cell"]["elements"];
  ASSERT_EQ(own.items.size(), 2u);
  EXPECT_TRUE(own.items[0]["map"].is_null());
  EXPECT_NEAR(figure(own.items[1], {"phase_deg"}), phi2, 1e-4);
  EXPECT_NEAR(figure(own.items[1], {"enters_at_ns"}), figure(elements.items[1], {"enters_at_ns"}),
              1e-9);
  EXPECT_NEAR(figure(own.items[1], {"gain_mev_in"}), figure(elements.items[1], {"gain_mev_in"}),
              1e-4);
  // The text: the cell's section after both reports, and the summary's pair columns.
  const RunResult text =
      run_check(pair.dir(), {HalfCellPair::up(), HalfCellPair::down(), "--frequency", half_cell_mhz});
  const std::size_t section = text.out.find("\n9. the cell of two maps");
  ASSERT_NE(section, std::string::npos) << text.out;
  EXPECT_GT(section, text.out.rfind("map side-1/half.sf7.bfm, table"));
  EXPECT_NE(text.out.find("  verdict: consistent\n\nsummary of 2 maps"), std::string::npos);
  EXPECT_NE(text.out.find("pairs with"), std::string::npos);
}

TEST(CheckPair, SlowProtonsEnterTheSecondElementLaterThanLightWithTheEnergyGainedSoFar) {
  const HalfCellPair pair;
  const RunResult run =
      run_check(pair.dir(), {HalfCellPair::up(), HalfCellPair::down(), "--json", "--frequency",
                             "700", "--particle", "p", "--energy", "2.5", "--gain", "0.1"});
  // 700 MHz is not the table's frequency (a finding of its own physics), but slows the
  // protons' phase slip so that the amplitude for the gain is found; the cell is tracked at it.
  ASSERT_EQ(run.status, 3) << run.out << run.err;
  const JsonRead read = read_json(run.out);
  ASSERT_TRUE(read.value) << read.fault;
  const JsonValue& pair_json = read.value->items.at(0)["pair"];
  const JsonValue& second = pair_json["elements"].items.at(1);
  const double length = tm011::kCavityLength / 2;
  EXPECT_GT(figure(second, {"enters_at_ns"}), 10 * length / tm011::kSpeedOfLight * 1e9);
  EXPECT_NEAR(figure(second, {"kinetic_mev_in"}), 2.5 + figure(second, {"gain_mev_in"}), 1e-12);
  const double phi2 = std::remainder(figure(pair_json["elements"].items[0], {"phase_deg"}) +
                                         360.0 * 700e-3 * figure(second, {"enters_at_ns"}),
                                     360.0);
  EXPECT_NEAR(std::remainder(figure(second, {"phase_deg"}) - phi2, 360.0), 0.0, 1e-6);
  // v = c beside it, as for one map.
  EXPECT_EQ(pair_json["speed_of_light"]["elements"].items.size(), 2u);
  EXPECT_EQ(pair_json["amplitude_elements"].items.size(), 2u);
}

// A radial field added off the axis at z min: no mirror plane there, so the two maps' radial
// fields jump where they meet, a finding that counts for both maps.
TEST(CheckPair, AJoinThatIsNoMirrorPlaneIsAFindingForBothMaps) {
  ScratchDir scratch;
  const fs::path table = scratch / "half.sf7";
  ASSERT_EQ(testing::run_fieldgen({"--half", "--format", "sf7", "--output", table.string()}), 0);
  std::istringstream in(testing::file_contents(table));
  std::string edited;
  for (std::string line; std::getline(in, line);) {
    double z = 0, r = 0, ez = 0, er = 0, e = 0, h = 0;
    if (std::sscanf(line.c_str(), "%lf %lf %lf %lf %lf %lf", &z, &r, &ez, &er, &e, &h) == 6 &&
        z == 0.0 && r > 0.0) {
      char row[120];
      er = 0.5 * r;  // 0.15 of EMAX at r = 6 cm
      std::snprintf(row, sizeof row, "  %.6E  %.6E  %.6E  %.6E  %.6E  %.6E", z, r, ez, er,
                    std::hypot(ez, er), h);
      line = row;
    }
    edited += line + "\n";
  }
  const HalfCellPair pair(edited);
  const RunResult run = run_check(pair.dir(), {HalfCellPair::up(), HalfCellPair::down(),
                                               "--frequency", half_cell_mhz, "--csv", "pair.csv"});
  EXPECT_EQ(run.status, 3) << run.out << run.err;
  EXPECT_NE(run.out.find("verdict: the fields jump where the two halves meet: the table's z min is "
                         "not a mirror plane"),
            std::string::npos)
      << run.out;
  const std::string csv = testing::file_contents(pair.dir() / "pair.csv");
  std::size_t rows_with = 0;
  for (std::size_t at = csv.find("the fields jump"); at != std::string::npos;
       at = csv.find("the fields jump", at + 1)) {
    ++rows_with;
  }
  EXPECT_EQ(rows_with, 2u) << csv;
  const RunResult json = run_check(pair.dir(), {HalfCellPair::up(), HalfCellPair::down(), "--json",
                                                "--frequency", half_cell_mhz});
  const JsonRead read = read_json(json.out);
  ASSERT_TRUE(read.value) << read.fault;
  const JsonValue& join = read.value->items.at(1)["pair"]["join"];
  EXPECT_GT(join["largest"].number, 0.02);
  EXPECT_TRUE(join["component"].text == "EX" || join["component"].text == "EY")
      << join["component"].text;
  // Its code beside its cause, in both maps' pair objects.
  for (const JsonValue& map : read.value->items) {
    ASSERT_EQ(map["pair"]["finding_codes"].items.size(), 1u);
    EXPECT_EQ(map["pair"]["finding_codes"].items[0].text, "pair.join_jump");
    EXPECT_EQ(map["pair"]["findings"].items.size(), 1u);
  }
}

// Electrons named without an energy: the two maps' cell at v = c for a charge of -e, whose
// crest lies half a turn from +e's with the same gain by the join; its lines name the charge.
TEST(CheckPair, TheCellAtTheSpeedOfLightIsForTheParticlesCharge) {
  const HalfCellPair pair;
  const auto elements_of = [&](std::vector<std::string> extra) {
    std::vector<std::string> arguments = {HalfCellPair::up(), HalfCellPair::down(), "--json",
                                          "--frequency", half_cell_mhz};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const RunResult run = run_check(pair.dir(), arguments);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const JsonRead read = read_json(run.out);
    EXPECT_TRUE(read.value) << read.fault;
    return read.value ? read.value->items.at(0)["pair"]["elements"] : JsonValue{};
  };
  const JsonValue positive = elements_of({});
  const JsonValue electrons = elements_of({"--particle", "e"});
  ASSERT_EQ(positive.items.size(), 2u);
  ASSERT_EQ(electrons.items.size(), 2u);
  for (std::size_t n = 0; n < 2; ++n) {
    EXPECT_NEAR(std::remainder(figure(electrons.items[n], {"phase_deg"}) -
                                   figure(positive.items[n], {"phase_deg"}) - 180.0,
                               360.0),
                0.0, 1e-6);
    EXPECT_NEAR(figure(electrons.items[n], {"gain_mev_in"}),
                figure(positive.items[n], {"gain_mev_in"}), 1e-9);
    EXPECT_TRUE(electrons.items[n]["kinetic_mev_in"].is_null());
  }
  const RunResult text = run_check(pair.dir(), {HalfCellPair::up(), HalfCellPair::down(),
                                                "--frequency", half_cell_mhz, "--particle", "e"});
  const std::string section = text.out.substr(text.out.find("\n9. the cell of two maps"));
  EXPECT_NE(section.find("  v = c (charge -e): two maps: crest phase"), std::string::npos)
      << section;
  EXPECT_NE(section.find("MeV gained by the join (charge -e)"), std::string::npos) << section;
}

TEST(CheckPair, MapsOfOneSideOrOfOtherTablesMakeNoPair) {
  const HalfCellPair pair;
  ScratchDir other;
  fs::copy_file(fs::path(CAVMAP_SAMPLES_DIR) / "tm011.txt", other / "tm011.txt");
  ASSERT_EQ(testing::run_cavmap_with(other.path(), {"tm011.txt", "--side", "1", "--no-asc"}).status, 0);
  const RunResult run =
      run_check(pair.dir(), {HalfCellPair::down(), (other / "tm011.txt.bfm").string(),
                             HalfCellPair::down(), "--json", "--frequency", half_cell_mhz});
  const JsonRead read = read_json(run.out);
  ASSERT_TRUE(read.value) << read.fault;
  for (const JsonValue& map : read.value->items) EXPECT_FALSE(map.has("pair"));
}

}  // namespace
}  // namespace cavmap
