// The summary of a check over several maps: one line per map in the console, one row per
// map in a CSV file that spreadsheets and scripts open.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/report/report.h"

namespace cavmap {

// What the summary says of one map. The figures a map's check did not reach (a map that
// could not be read, a map without a table to check it against) are empty, and so are the
// v = c figures without a frequency.
struct SummaryRow {
  std::string map;    // the map as named on the command line
  int status = 0;     // the map's own exit status: 0 consistent, 3 findings, 2 bad input
  std::string table;  // the table the map was checked against; empty when none
  std::optional<int> side;
  // What the table is, in a few words: "half cell", "whole cell (antisymmetric)", "z min
  // wall; axis in metal", ...; empty when the table was not read.
  std::string table_shape;
  std::optional<double> emax;              // MV/m
  std::optional<double> v0;                // MV, on the map's line nearest the axis
  std::optional<double> e0;                // MV/m, V0 over the map's length
  std::optional<double> frequency;         // MHz
  std::string frequency_from;              // "given", "table" or "estimated"; empty without one
  std::optional<double> transit_time;      // T of the half, for the particle checked (v = c by default)
  std::optional<double> phase;             // deg, the half's crest phase in the tracker's convention
  std::optional<double> beam_rms;  // section 6 in the beam region, which it judges: of EMAX
  // The RF focusing at 90 deg past the crest, at the inner offset: the kick per offset
  // (MeV/cm, positive away from the axis) and, for a named particle, the focal length (m).
  std::optional<double> kick_plus_90;
  std::optional<double> focal_length_plus_90;
  std::string verdict;                     // "consistent", "2 findings", "bad input", ...
  // The findings' one-line causes; for a map not checked, or not against its table, why
  // (e.g. the line that says why it could not be read).
  std::vector<std::string> causes;
  // The verdict as the console's summary shows it: the report's last line without its
  // "verdict: ", e.g. "consistent, lengths not verified (...)". Empty: the verdict, then its
  // causes after ": ".
  std::string verdict_line;
  // What was not verified, each with why: "lengths (no frequency: give --frequency MHZ)";
  // empty where everything the verdict judged was verified.
  std::string not_verified;
  // For one of the two maps of a cell checked as one: the other map, the largest jump of the
  // fields where they meet (of EMAX) and the phase of this map's element where the tracker
  // counts each element's phase from the moment the reference particle enters it.
  std::string pairs_with;
  std::optional<double> join_jump;
  std::optional<double> element_phase;
};

// The row of one map's report, judged.
SummaryRow summary_row(const Report& report);

// The console's summary: a line that counts the maps by their status, a heading, and one
// line per map with its columns aligned, "-" for an empty figure, the verdict line last; the
// columns of a cell of two maps (the map it pairs with, the join, the element's phase) only
// where a map of the scan is paired.
// Lines end in LF.
std::string summary_text(const std::vector<SummaryRow>& rows);

// The summary as CSV: a header line and one row per map, comma-separated, each line ended
// by CR LF, a field in double quotes (its quotes doubled) when it holds a comma, a quote or
// a line end; numbers in plain decimal, never with an exponent; an empty figure is an empty
// field; the verdict, its causes (joined by "; "), what was not verified in columns of their
// own, and last the map it pairs with, the join's jump and the element's phase.
std::string summary_csv(const std::vector<SummaryRow>& rows);

// `value` rounded to `significant` significant digits, written in plain decimal ("0.000123",
// "1234567"), without trailing zeros after the point, and "0" for either zero. Empty for
// infinity and NaN.
std::string plain_decimal(double value, int significant);

}  // namespace cavmap
