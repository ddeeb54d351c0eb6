/*
 * Holds the tables of sections, findings and thresholds to what users read: the help text,
 * docs/check.md, the findings' sentences and the JSON report. The first three tests walk the
 * tables and compare their rows with the lookup functions, the expected order and the docs. The
 * last two set figures beyond the limits, pass them to judge_pair or judge, and turn each
 * resulting finding into its code with finding_row. Many of those figures are written as twice a
 * threshold, so they still exceed it when the limit changes.
 */
#include "check/report/section_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "check/command/check_command.h"
#include "check/report/findings.h"
#include "check/report/report.h"
#include "check/report/report_json.h"
#include "check/report/verdict.h"

namespace cavmap {
namespace {

// Reads the page as bytes, so line ends reach the comparisons unchanged. If the file cannot be
// opened the result is empty, and the searches in the tests then fail.
std::string docs_check() {
  std::ifstream file(std::string(CAVMAP_DOCS_DIR) + "/check.md", std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The lines from the one that starts with `first` to the first empty one (or `end`).
std::string block_from(const std::string& text, const std::string& first, const std::string& end) {
  const std::size_t start = text.find(first);
  if (start == std::string::npos) return "";
  // Without `end` the count becomes npos - start, which substr cuts off at the end of the text, so
  // the block runs to there.
  return text.substr(start, text.find(end, start) - start);
}

TEST(SectionTable, TheHelpAndTheDocsGiveTheThresholdsTheCheckJudgesBy) {
  // This block stops before the empty line and so loses the line feed of its own last line, which
  // is put back here. The docs' block stops at the closing fence and still has it.
  const std::string help = block_from(check_help_text(), "thresholds (", "\n\n") + "\n";
  const std::string docs = block_from(docs_check(), "thresholds (", "```");
  EXPECT_EQ(help, thresholds_help());
  EXPECT_EQ(docs, thresholds_help());
  // The figures the docs print, read back after the words that name them, are the
  // thresholds themselves (a percentage as a fraction).
  const Thresholds& limits = thresholds;
  // The number must follow its words directly, and the first match in the block is taken. The line
  // break and indent after "map against table:" are therefore part of the key: they keep the
  // voltage apart from the transverse entry, where the same words are followed by a blank.
  const std::vector<std::pair<std::string, double>> figures = {
      {"1. faithfulness: ", limits.faithfulness},
      {"2. resolution: ", limits.resolution},
      {"map against table:\n     ", limits.voltage},
      {"their crest phases: ", limits.crest_phase_deg},
      {"against the stated one: ", limits.table_frequency},
      {"against the table's: ", limits.map_frequency},
      {"beam region: ", limits.tracker_view},
      {"off the axis), map against table: ", limits.transverse},
      {"piece's T at its crest is ", limits.transverse_from_t},
      {"the jump where they meet, ", limits.join_jump},
  };
  for (const auto& [words, value] : figures) {
    const std::size_t at = docs.find(words);
    ASSERT_NE(at, std::string::npos) << words;
    char* end = nullptr;
    const double read = std::strtod(docs.c_str() + at + words.size(), &end);
    // strtod leaves `end` at the first character that is no part of the number: for "2%" it reads
    // 2 and stops at the sign, so 0.02 is compared. The comparison is exact, so a threshold
    // rounded in the docs fails.
    EXPECT_EQ(*end == '%' ? read / 100 : read, value) << words;
  }
  EXPECT_EQ(limits.gain, limits.voltage) << "the help gives one figure for V0 and the gain";
}

TEST(SectionTable, EachFindingHasOneCodeOfItsSectionAndTheDocsListThemAll) {
  std::set<std::string> codes;
  std::vector<std::string> listed;
  for (const FindingRow& row : finding_table) {
    const std::string code = row.code;
    EXPECT_TRUE(codes.insert(code).second) << code << " twice";
    EXPECT_TRUE(code.starts_with(std::string(section_row(row.section).key) + ".")) << code;
    EXPECT_TRUE(section_row(row.section).judged) << code;
    // Compares addresses: looking up a row's kind must lead back to that very row, which fails for
    // one of two rows sharing a kind.
    EXPECT_EQ(&finding_row(row.kind), &row) << code;
    listed.push_back("| `" + code + "` |");
  }
  // Every kind has its row (the last kind is the last row).
  EXPECT_EQ(finding_table.size(), static_cast<std::size_t>(FindingKind::pair_gains) + 1);
  const std::string docs = docs_check();
  std::size_t at = docs.find("## The findings' codes");
  ASSERT_NE(at, std::string::npos);
  // In the table's order, one row each.
  for (const std::string& row : listed) {
    const std::size_t found = docs.find(row, at);
    EXPECT_NE(found, std::string::npos) << row << " not listed in order in docs/check.md";
    // The next search starts from this row, so a code listed before its predecessor is not found.
    // After a miss the position stays, and the remaining rows are still checked.
    if (found != std::string::npos) at = found;
  }
}

TEST(SectionTable, TheSectionsAreNumberedInTheReportsOrder) {
  int number = 0;
  for (const SectionRow& row : section_table) {
    EXPECT_EQ(&section_row(row.section), &row);
    EXPECT_EQ(row.number, number++);
    if (row.number > 0) {
      EXPECT_TRUE(std::string(row.title).starts_with(std::to_string(row.number) + ". "));
    }
  }
  EXPECT_EQ(judged_sections().front(), Section::record);
  EXPECT_EQ(judged_sections().size(), section_table.size() - 1);  // driving is not judged
  // Each map's report holds every section but the pair's, which is of two maps.
  EXPECT_EQ(judged_sections_of_each_map().size(), judged_sections().size() - 1);
  EXPECT_FALSE(section_row(Section::pair).of_each_map);
}

// A cell of two maps whose join jumps and whose tracking differs from the table's cell: its
// findings in their order, with their codes and sentences.
TEST(SectionTable, ThePairsFindingsAreOfItsOwnSection) {
  CellPairFigures figures;
  figures.join.points = 10;
  figures.join.largest = 2 * thresholds.join_jump;
  TrackedPair v_c;
  v_c.map.gains = v_c.table.gains = true;
  v_c.table.transit_time_factor = 0.5;
  v_c.gain_difference_of_v0 = 2 * thresholds.gain;
  v_c.crest_phase_difference_deg = 2 * thresholds.crest_phase_deg;
  figures.speed_of_light = v_c;
  // Keeps both differences beyond their limits but takes the gain from the table's side. The
  // expected codes hold pair.gain and pair.crest_phase once, from the speed of light; this case
  // adds pair.gains alone, so its differences are not judged.
  TrackedPair one_gains = v_c;
  one_gains.table.gains = false;
  figures.particle = Particle{ParticleKind{proton_rest_mev, 1}, 2.5};
  figures.tracked = one_gains;
  std::vector<std::string> codes;
  for (const Finding& finding : judge_pair(figures)) {
    EXPECT_EQ(finding_row(finding.kind).section, Section::pair);
    codes.emplace_back(finding_row(finding.kind).code);
  }
  EXPECT_EQ(codes, (std::vector<std::string>{"pair.join_jump", "pair.gain", "pair.crest_phase",
                                             "pair.gains"}));
  const std::vector<Finding> found = judge_pair(figures);
  EXPECT_EQ(pair_finding_text(found[0]),
            "the fields jump where the two halves meet: the table's z min is not a mirror plane");
  EXPECT_EQ(pair_finding_text(found[3]),
            "the cell of two maps, 2.5 MeV protons: the table's cell give no gain at any phase, "
            "the other does");
  // Within the thresholds, and with no point at the join, nothing.
  figures.join.points = 0;
  // The join's largest jump is still twice its limit; having zero points is what keeps it from
  // being a finding.
  figures.speed_of_light.reset();
  figures.tracked.reset();
  EXPECT_TRUE(judge_pair(figures).empty());
}

// A report whose figures are beyond several thresholds: its findings come in the verdict's
// order, and the JSON's codes lie parallel to its texts, section by section.
TEST(SectionTable, FindingsComeInTheSectionsOrderAndTheirCodesBesideThem) {
  Report report;
  report.record = RecordIdentity{.file = "a.bfm.json",
                                 .program = "cavmap",
                                 .table_sha256 = "00",
                                 .table_matches = false,
                                 .table_from_record = true};
  report.faithfulness.b.largest = 2 * thresholds.faithfulness;
  report.resolution.rms = 2 * thresholds.resolution;
  // Negative, yet a finding is expected: the size of the difference counts, not its sign.
  report.energy_gain.v0_difference = -2 * thresholds.voltage;
  report.table_physics.ampere_mhz = 500.0;
  report.table_physics.stated_mhz = 400.0;
  // The two frequencies above give this: (500 - 400) / 400.
  report.table_physics.difference = 0.25;
  report.refused_frequencies = {{-3.0, from_table}};
  // With no node in the beam region, the rms set next would not be judged.
  report.tracker_view.beam_nodes = 1;
  report.tracker_view.rms_beam = 2 * thresholds.tracker_view;
  report.transverse.magnetic_difference = 2 * thresholds.transverse;
  // Fills both the findings and the verdict from the figures, so it has to run after they are set
  // and before report_json.
  judge(report);
  std::vector<std::string> codes;
  for (const Finding& finding : report.findings) codes.emplace_back(finding_row(finding.kind).code);
  EXPECT_EQ(codes,
            (std::vector<std::string>{"record.table_changed", "faithfulness.h", "resolution.rms",
                                      "energy_gain.v0", "table_physics.refused_frequency",
                                      "table_physics.frequency", "tracker_view.rms_beam",
                                      "transverse.magnetic"}));
  EXPECT_EQ(report.verdict, "8 findings");
  EXPECT_EQ(finding_text(report.findings[5], report),
            "the table's fields imply 500 MHz, not the stated 400 MHz");
  const JsonValue json = report_json(report);
  for (const Section section : judged_sections_of_each_map()) {
    const char* key = section_row(section).key;
    const JsonValue& texts = json["findings"][key];
    const JsonValue& section_codes = json["finding_codes"][key];
    ASSERT_EQ(texts.items.size(), section_codes.items.size()) << key;
    std::size_t n = 0;
    for (const Finding& finding : report.findings_of(section)) {
      EXPECT_EQ(section_codes.items[n].text, finding_row(finding.kind).code);
      EXPECT_EQ(texts.items[n].text, finding_text(finding, report));
      ++n;
    }
  }
}

}  // namespace
}  // namespace cavmap
