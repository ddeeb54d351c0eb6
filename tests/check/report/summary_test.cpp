/*
 * Pins the wording, rounding, quoting and alignment of the summary of several maps, both as CSV
 * and as console text. Three functions make sample rows: a map without findings, one with two
 * findings and one that could not be read. The tests copy and alter these, then hand lists of them
 * to summary_csv or summary_text. The CSV is compared with a literal text and also taken apart
 * again by read_csv, while plain_decimal is tested on its own.
 */
#include "check/report/summary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace cavmap {
namespace {

// Several figures have more digits than their columns show, which makes the rounding visible: V0
// 0.81477741 becomes 0.8147774 (7 digits), T 0.85465512 becomes 0.854655 (6) and the focal length
// 1.909515 becomes 1.91 (3).
SummaryRow consistent_row() {
  SummaryRow row;
  row.map = "tm011.txt.bfm";
  row.status = 0;
  row.table = "tm011.txt";
  row.side = -1;
  row.table_shape = "whole cell (antisymmetric)";
  row.emax = 20;
  row.v0 = 0.81477741;
  row.e0 = 12.730916;
  row.frequency = 3023.7;
  row.frequency_from = "given";
  row.transit_time = 0.85465512;
  row.phase = 26.189531;
  row.beam_rms = 0.0015104;
  row.kick_plus_90 = -0.358931;
  row.focal_length_plus_90 = 1.909515;
  row.verdict = "consistent";
  return row;
}

// The comma and the quotes in the name force quoting in the CSV. Frequency, transit time, phase,
// kick and focal length stay unset, and must come out as empty CSV fields and as "-" on the
// console.
SummaryRow finding_row() {
  SummaryRow row;
  row.map = "cell, \"upstream\".bfm";
  row.status = 3;
  row.table = "OUTSF7.TXT";
  row.side = 1;
  row.table_shape = "z min wall; axis in metal";
  row.emax = -35.5;
  row.v0 = 1.25e-3;
  row.e0 = 0.0625;
  row.beam_rms = 0.0341;
  row.verdict = "2 findings";
  row.causes = {"E of the map differs from the table's by 1.98: the map matches side -1, not 1",
                "the map read between its points differs from the table's nodes in the beam "
                "region by 0.0341 of EMAX (rms)"};
  return row;
}

SummaryRow unreadable_row() {
  SummaryRow row;
  row.map = "missing.bfm";
  row.status = 2;
  row.verdict = "bad input";
  row.causes = {"missing.bfm: no such file"};
  return row;
}

// Fields of RFC 4180 text, read independently of the writer: quoted fields may hold
// separators, doubled quotes and line ends.
std::vector<std::vector<std::string>> read_csv(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // The doubled quote has to be tested before the lone one, or it would end the field early.
      // It yields one quote, and the extra step of i passes over its second half.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      record.push_back(field);
      field.clear();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      // No comma follows the last field of a record, so it is stored here. Only CR LF outside
      // quotes gets here; a CR or LF alone is taken as part of the field.
      record.push_back(field);
      field.clear();
      records.push_back(record);
      record.clear();
      ++i;
    } else {
      field += c;
    }
  }
  EXPECT_TRUE(field.empty() && record.empty()) << "the last line has no CR LF";
  return records;
}

TEST(PlainDecimal, RoundsToSignificantDigitsWithoutExponent) {
  const double infinity = std::numeric_limits<double>::infinity();
  // 9.99999996 at 7 digits carries into a new place and, without trailing zeros after the point,
  // gives 10; 12345678.9 at 3 digits keeps its places before the point as zeros, 12300000.
  // Negative zero loses its sign, and infinities and NaN give an empty text.
  const struct {
    double value;
    int significant;
    const char* text;
  } cases[] = {
      {0.81477741, 7, "0.8147774"},
      {20, 7, "20"},
      {-35.5, 7, "-35.5"},
      {3023.7, 7, "3023.7"},
      {0.0016912, 3, "0.00169"},
      {1.25e-9, 3, "0.00000000125"},
      {12345678.9, 3, "12300000"},
      {9.99999996, 7, "10"},
      {0.000999999996, 7, "0.001"},
      {-0.0, 7, "0"},
      {-1e-30, 2, "-0.000000000000000000000000000001"},
      {0, 3, "0"},
      {1e21, 7, "1000000000000000000000"},
      {infinity, 7, ""},
      {-infinity, 7, ""},
      {std::nan(""), 7, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plain_decimal(c.value, c.significant), c.text) << c.value;
  }
}

// The verdict, the causes and what was not verified in columns of their own, whatever the
// console shows: a spreadsheet's filter on "consistent" and an empty "not verified" takes
// only the maps verified in full.
TEST(SummaryCsv, HeaderAndOneRowPerMapInCrLfLines) {
  SummaryRow consistent = consistent_row();
  // Must not appear in the CSV, whose verdict column takes `verdict` instead.
  consistent.verdict_line = "consistent, as the console shows it";
  SummaryRow unverified = consistent_row();
  unverified.map = "no frequency.bfm";
  unverified.frequency.reset();
  unverified.frequency_from.clear();
  unverified.transit_time.reset();
  unverified.phase.reset();
  unverified.verdict_line = "consistent, lengths not verified (no frequency: give --frequency MHZ)";
  // The comma is what gets this field quoted; a semicolon alone does not, as the table shape "z
  // min wall; axis in metal" shows below.
  unverified.not_verified = "lengths (no frequency: give --frequency MHZ); and, a second";
  const std::string csv =
      summary_csv({consistent, unverified, finding_row(), unreadable_row()});
  // A missing value still takes its field, so each record has 20 fields whatever is known of the
  // map. Several causes share one field, joined by "; ".
  EXPECT_EQ(csv,
            "map,table,side,table shape,frequency from,EMAX (MV/m),V0 (MV),E0 (MV/m),"
            "frequency (MHz),T,crest phase (deg),tracker-view rms in the beam region (of EMAX),"
            "RF kick at +90 deg (MeV per cm of offset),focal length at +90 deg (m),"
            "verdict,causes,not verified,pairs with,join jump (of EMAX),element phase (deg)\r\n"
            "tm011.txt.bfm,tm011.txt,-1,whole cell (antisymmetric),given,20,0.8147774,12.7309,"
            "3023.7,0.854655,26.1895,0.00151,-0.35893,1.91,consistent,,,,,\r\n"
            "no frequency.bfm,tm011.txt,-1,whole cell (antisymmetric),,20,0.8147774,12.7309,"
            ",,,0.00151,-0.35893,1.91,consistent,,\"lengths (no frequency: give --frequency MHZ); and, a "
            "second\",,,\r\n"
            "\"cell, \"\"upstream\"\".bfm\",OUTSF7.TXT,1,z min wall; axis in metal,,-35.5,"
            "0.00125,0.0625,,,,0.0341,,,"
            "2 findings,\"E of the map differs from the table's by 1.98: the map matches side -1, "
            "not 1; the map read between its points differs from the table's nodes in the beam "
            "region by 0.0341 of EMAX (rms)\",,,,\r\n"
            "missing.bfm,,,,,,,,,,,,,,bad input,missing.bfm: no such file,,,,\r\n");
}

// A reader of the RFC's dialect gets back every name as it was, whatever it holds.
TEST(SummaryCsv, NamesComeBackWholeThroughQuoting) {
  const std::vector<std::string> names = {
      "plain.bfm", "a,b.bfm", "say \"cell\".bfm", "two\r\nlines.bfm", "line\nfeed.bfm",
      "\xc3\xa9t\xc3\xa9 1.bfm", " leading blank.bfm", "\"", ""};
  std::vector<SummaryRow> rows;
  for (const std::string& name : names) {
    SummaryRow row = unreadable_row();
    row.map = name;
    row.table = name;
    row.causes = {name + ": cannot be read", "second, with \"quotes\""};
    rows.push_back(row);
  }
  const std::vector<std::vector<std::string>> records = read_csv(summary_csv(rows));
  ASSERT_EQ(records.size(), names.size() + 1);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::vector<std::string>& record = records[i + 1];
    // A count equal to the header's shows that no comma or line end within a name split the row;
    // the fixed indexes 1 and 15 depend on that.
    ASSERT_EQ(record.size(), records[0].size()) << names[i];
    EXPECT_EQ(record.front(), names[i]);
    EXPECT_EQ(record[1], names[i]);
    EXPECT_EQ(record[15], names[i] + ": cannot be read; second, with \"quotes\"");
  }
}

TEST(SummaryCsv, NoMapsIsTheHeaderAlone) {
  const std::vector<std::vector<std::string>> records = read_csv(summary_csv({}));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].size(), 20u);
  EXPECT_EQ(records[0][15], "causes");
  EXPECT_EQ(records[0][16], "not verified");
  EXPECT_EQ(records[0].back(), "element phase (deg)");
}

// Two maps checked as one cell: the console shows the pair's columns for the scan, "-" for a
// map that is in no pair; the CSV's last columns hold them.
TEST(SummaryText, APairedMapShowsTheOtherTheJoinAndItsElementsPhase) {
  SummaryRow up = consistent_row();
  up.map = "up.bfm";
  up.side = 1;
  up.pairs_with = "down.bfm";
  // Zero is a value, not a gap: it must show as 0, while the third map, which leaves this unset,
  // shows "-".
  up.join_jump = 0.0;
  up.element_phase = -76.8532;
  SummaryRow down = consistent_row();
  down.map = "down.bfm";
  down.pairs_with = "up.bfm";
  down.join_jump = 0.0;
  down.element_phase = 0.0;
  const std::vector<std::string> lines = [&] {
    std::vector<std::string> out;
    const std::string text = summary_text({up, down, consistent_row()});
    // The last line ends in a line feed too, so the step to end + 1 then brings `at` to
    // text.size() and stops the loop.
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find('\n', at);
      out.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    return out;
  }();
  ASSERT_EQ(lines.size(), 5u);
  // The pieces searched for run from the focal length to the verdict, so they pin the place of the
  // pair's columns as well as their alignment: names to the left, numbers to the right.
  EXPECT_NE(lines[1].find("f+90 m  pairs with  join  element deg  verdict"), std::string::npos)
      << lines[1];
  EXPECT_NE(lines[2].find("1.91  down.bfm       0     -76.8532  consistent"), std::string::npos)
      << lines[2];
  EXPECT_NE(lines[3].find("1.91  up.bfm         0            0  consistent"), std::string::npos)
      << lines[3];
  EXPECT_NE(lines[4].find("1.91  -              -            -  consistent"), std::string::npos)
      << lines[4];
  const std::vector<std::vector<std::string>> records = read_csv(summary_csv({up, down}));
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(records[1].end() - 3, records[1].end()),
            (std::vector<std::string>{"down.bfm", "0", "-76.8532"}));
  EXPECT_EQ(records[2].back(), "0");
}

TEST(SummaryText, CountsAndAlignsOneLinePerMap) {
  SummaryRow accented = consistent_row();
  // Padding must go by characters: the longest name has 20 and the gap is 2, so these 7 need 15
  // blanks. Counting bytes would add only 13 and shift the rest of the line.
  accented.map = "\xc3\xa9t\xc3\xa9.bfm";  // 7 characters in 9 bytes
  accented.frequency.reset();
  accented.frequency_from.clear();
  accented.transit_time.reset();
  accented.phase.reset();
  // When set, this line is shown in place of the verdict and its causes. The other rows show the
  // verdict and, after a colon, the causes if there are any.
  accented.verdict_line = "consistent, lengths not verified (no frequency: give --frequency MHZ)";
  // The counts follow `status`: 0 for the first and the accented map, whose unverified lengths are
  // no finding, 3 for findings and 2 for bad input. No map here is in a pair, so the pair's
  // columns are left out altogether.
  EXPECT_EQ(summary_text({consistent_row(), finding_row(), unreadable_row(), accented}),
            "summary of 4 maps: 2 without findings, 1 with findings, 1 bad input\n"
            "map                   table       side  table shape                 f from  "
            "EMAX MV/m      V0 MV  E0 MV/m   f MHz         T  crest deg  beam rms  kick+90 MeV/cm  f+90 m  "
            "verdict\n"
            "tm011.txt.bfm         tm011.txt     -1  whole cell (antisymmetric)  given   "
            "       20  0.8147774  12.7309  3023.7  0.854655    26.1895   0.00151        -0.35893    1.91  "
            "consistent\n"
            "cell, \"upstream\".bfm  OUTSF7.TXT     1  z min wall; axis in metal   -       "
            "    -35.5    0.00125   0.0625       -         -          -    0.0341               -       -  "
            "2 findings: "
            "E of the map differs from the table's by 1.98: the map matches side -1, not 1; the "
            "map read between its points differs from the table's nodes in the beam region by "
            "0.0341 of EMAX (rms)\n"
            "missing.bfm           -              -  -                           -       "
            "        -          -        -       -         -          -         -               -       -  "
            "bad input: "
            "missing.bfm: no such file\n"
            "\xc3\xa9t\xc3\xa9.bfm               tm011.txt     -1  whole cell (antisymmetric)  -       "
            "       20  0.8147774  12.7309       -         -          -   0.00151        -0.35893    1.91  "
            "consistent, "
            "lengths not verified (no frequency: give --frequency MHZ)\n");
}

TEST(SummaryText, OneMapIsCountedInTheSingular) {
  // Kinds of result that no map has are left out of the count line, so there is no "0 with
  // findings".
  const std::string text = summary_text({consistent_row()});
  EXPECT_EQ(text.substr(0, text.find('\n')), "summary of 1 map: 1 without findings");
}

}  // namespace
}  // namespace cavmap
