/*
 * Ties every kind of finding to its section and its code, and words each finding as one sentence
 * from the figures it carries. Both public text functions go through sentence(): finding_text()
 * hands it the map's report, pair_finding_text() hands it none, which only the kinds of the
 * two-map cell allow. A new kind needs a row in finding_table, or finding_row() throws, and a case
 * in sentence(), or its text comes out empty.
 */
#include "check/report/findings.h"

#include <stdexcept>

#include "check/numerics/text_format.h"
#include "check/report/reasons.h"
#include "check/report/report.h"
#include "check/report/report_text.h"
#include "check/report/verdict.h"

namespace cavmap {
namespace {

std::string figure(const char* format, double value) {
  return format_number(format, value);
}

// Section 3's figures name whom they were tracked for.
std::string tracked_for(const Finding& finding) {
  return finding.particle ? particle_text(*finding.particle) : "v = c";
}

// " (suspect: lengths in mm read as cm, or ...)" after the table's frequency.
std::string suspects(const Report& report) {
  const std::vector<SuspectedFault>& suspected = report.table_physics.suspected_unit;
  // An empty string rather than a placeholder, so the frequency sentences can append the result
  // without testing it.
  if (suspected.empty()) return "";
  return " (suspect: " + suspected_faults_text(suspected) + ")";
}

// ": the map matches side 1, not -1" where another setting matches the map.
std::string matched(const Report& report) {
  // Empty when no other setting matches, so the faithfulness sentences end after their figure.
  const std::optional<SettingMatch>& matches = report.faithfulness.matches;
  return matches ? ": " + matched_text(report.side, report.offset_cm, *matches) : "";
}

}  // namespace

// The rows are found by kind, not by position, so their order does not matter to finding_row().
// The codes are compared by scripts and must not change once used, even if a sentence does. The
// vector is built during start-up, so code that runs in another file's static initialisers must
// not rely on it.
const std::vector<FindingRow> finding_table = {
    {FindingKind::table_changed, Section::record, "record.table_changed"},
    {FindingKind::table_not_the_records, Section::record, "record.table_not_the_records"},
    {FindingKind::faithfulness_e, Section::faithfulness, "faithfulness.e"},
    {FindingKind::faithfulness_h, Section::faithfulness, "faithfulness.h"},
    {FindingKind::faithfulness_e_and_h, Section::faithfulness, "faithfulness.e_and_h"},
    {FindingKind::resolution_rms, Section::resolution, "resolution.rms"},
    {FindingKind::energy_gain_v0, Section::energy_gain, "energy_gain.v0"},
    {FindingKind::energy_gain_cut_field, Section::energy_gain, "energy_gain.cut_field"},
    {FindingKind::energy_gain_one_gains, Section::energy_gain, "energy_gain.one_gains"},
    {FindingKind::energy_gain_crest_gain, Section::energy_gain, "energy_gain.crest_gain"},
    {FindingKind::energy_gain_crest_phase, Section::energy_gain, "energy_gain.crest_phase"},
    {FindingKind::table_physics_refused_frequency, Section::table_physics,
     "table_physics.refused_frequency"},
    {FindingKind::table_physics_too_few_nodes, Section::table_physics,
     "table_physics.too_few_nodes"},
    {FindingKind::table_physics_frequency, Section::table_physics, "table_physics.frequency"},
    {FindingKind::table_physics_implausible_frequency, Section::table_physics,
     "table_physics.implausible_frequency"},
    {FindingKind::map_physics_frequency, Section::map_physics, "map_physics.frequency"},
    {FindingKind::tracker_view_rms_beam, Section::tracker_view, "tracker_view.rms_beam"},
    {FindingKind::transverse_electric, Section::transverse, "transverse.electric"},
    {FindingKind::transverse_magnetic, Section::transverse, "transverse.magnetic"},
    {FindingKind::pair_join_jump, Section::pair, "pair.join_jump"},
    {FindingKind::pair_gain, Section::pair, "pair.gain"},
    {FindingKind::pair_crest_phase, Section::pair, "pair.crest_phase"},
    {FindingKind::pair_gains, Section::pair, "pair.gains"},
};

// Returns a reference into finding_table, which is constant and lives as long as the program, so
// callers may keep it.
const FindingRow& finding_row(FindingKind kind) {
  for (const FindingRow& row : finding_table) {
    if (row.kind == kind) return row;
  }
  // Reached when a kind was added to the enum without a row: an error in the program, not in the
  // input.
  throw std::logic_error("a finding without its row");
}

namespace {

// Every finding's sentence; `report` is that of the map whose finding it is (none for the
// cell of two maps, whose findings need none).
std::string sentence(const Finding& finding, const Report* of_map) {
  // The cell of two maps': their figures alone.
  switch (finding.kind) {
    case FindingKind::pair_join_jump:
      return "the fields jump where the two halves meet: the table's z min is not a mirror plane";
    // `map_gains` says that the two maps are the side that gains, so the sentence names the other
    // one: true gives "the table's cell".
    case FindingKind::pair_gains:
      return "the cell of two maps, " + tracked_for(finding) + ": " +
             (finding.map_gains ? "the table's cell" : "the two maps") +
             " give no gain at any phase, the other does";
    case FindingKind::pair_gain:
      return "the cell of two maps, " + tracked_for(finding) +
             ": the crest gain of the two maps and the table's cell differ by " +
             figure("%.3g", finding.figure) + " of |q| V0";
    case FindingKind::pair_crest_phase:
      return "the cell of two maps, " + tracked_for(finding) +
             ": the crest phases of the two maps and the table's cell differ by " +
             figure("%.3g", finding.figure) + " deg";
    default:
      break;
  }
  // From here on the report is needed. A map's finding sent through pair_finding_text() stops with
  // an exception instead of dereferencing null; a pair finding has already returned above, with or
  // without a report.
  if (!of_map) throw std::logic_error("a map's finding worded without its report");
  const Report& report = *of_map;
  // With no default here, compilers that warn about unhandled enumerators can point at a kind that
  // lacks its sentence; a default would silence that.
  switch (finding.kind) {
    case FindingKind::table_changed:
      return "the table has changed since the map was made (its SHA-256 is not the record's)";
    case FindingKind::table_not_the_records:
      return "the table is not the one the map was made from (its SHA-256 is not the record's)";
    case FindingKind::faithfulness_e:
      return "E of the map differs from the table's by " + figure("%.3g", finding.figure) +
             matched(report);
    case FindingKind::faithfulness_h:
      return "H of the map differs from the table's by " + figure("%.3g", finding.figure) +
             " of the largest |H|" + matched(report);
    // One finding carries both differences: `figure` is that of E and `other` that of H, the
    // reverse of neither single-field kind, which use `figure` alone.
    case FindingKind::faithfulness_e_and_h:
      return "E of the map differs from the table's by " + figure("%.3g", finding.figure) +
             " and H by " + figure("%.3g", finding.other) + " of the largest |H|" + matched(report);
    case FindingKind::resolution_rms:
      return "bilinear and cubic interpolation of the table differ by " +
             figure("%.3g", finding.figure) + " (rms)";
    case FindingKind::energy_gain_v0:
      return "V0 of map and table differ by " + figure("%.3g", finding.figure);
    // `other` is a place, not a size: the table's z of the far end, which place_in_s() words with
    // the report's own placing. `figure` is the fraction of |EMAX| still left there.
    case FindingKind::energy_gain_cut_field:
      return "the field is cut at " + place_in_s(report, finding.other) + ": |Ez| there is " +
             figure("%.3g", finding.figure) +
             " of |EMAX|: the table ends before the field does; extend it";
    // As with the pair, the side named is the one without gain: `map_gains` true gives "the
    // table".
    case FindingKind::energy_gain_one_gains:
      return tracked_for(finding) + ": " + (finding.map_gains ? "the table" : "the map") +
             " gives no gain at any phase, the other does";
    case FindingKind::energy_gain_crest_gain:
      return tracked_for(finding) + ": the crest gain of map and table differ by " +
             figure("%.3g", finding.figure) + " of |q| V0";
    case FindingKind::energy_gain_crest_phase:
      return tracked_for(finding) + ": the crest phases of map and table differ by " +
             figure("%.3g", finding.figure) + " deg (a map made with the other side gives this)";
    case FindingKind::table_physics_refused_frequency:
      return refused_frequency_text(finding.refused);
    case FindingKind::table_physics_too_few_nodes:
      return "the table has too few interior nodes off the axis to check Ampere's law by";
    // Six digits, where differences get three: at "%.3g" both 1300 and 1301 MHz would print as
    // 1.3e+03 and the sentence would contradict itself.
    case FindingKind::table_physics_frequency:
      return "the table's fields imply " + figure("%.6g", finding.figure) +
             " MHz, not the stated " + figure("%.6g", finding.other) + " MHz" + suspects(report);
    case FindingKind::table_physics_implausible_frequency:
      // The upper limit is held in MHz and divided by 1e3 to be printed in GHz; the lower one is
      // printed as it is held.
      return "the table's fields imply " + figure("%.6g", finding.figure) + " MHz, outside " +
             figure("%g", plausible_low_mhz) + " MHz to " + figure("%g", plausible_high_mhz / 1e3) +
             " GHz" + suspects(report);
    case FindingKind::map_physics_frequency:
      // `against_table` only picks the owner of the reference frequency; the number itself is in
      // `other` in both cases.
      return "the map's fields imply " + figure("%.6g", finding.figure) + " MHz, " +
             (finding.against_table ? "the table's " : "the stated ") +
             figure("%.6g", finding.other) + " MHz";
    case FindingKind::tracker_view_rms_beam:
      return "the map read between its points differs from the table's nodes in the beam "
             "region by " +
             figure("%.3g", finding.figure) + " of EMAX (rms)";
    // The two kinds share one sentence and differ in a single word, chosen by testing the kind
    // again.
    case FindingKind::transverse_electric:
    case FindingKind::transverse_magnetic:
      return std::string("the map's RF focusing differs from the table's: its ") +
             (finding.kind == FindingKind::transverse_electric ? "electric" : "magnetic") +
             " part by " + figure("%.3g", finding.figure) +
             " of that part's largest |value| over the phases";
    // These returned in the first switch; they are listed only so that this one names every kind.
    case FindingKind::pair_join_jump:
    case FindingKind::pair_gains:
    case FindingKind::pair_gain:
    case FindingKind::pair_crest_phase:
      break;
  }
  return "";
}

}  // namespace

std::string finding_text(const Finding& finding, const Report& report) {
  return sentence(finding, &report);
}

// Takes only the pair kinds; any other throws std::logic_error.
std::string pair_finding_text(const Finding& finding) {
  return sentence(finding, nullptr);
}

}  // namespace cavmap
