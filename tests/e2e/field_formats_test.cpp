// Tables from today's field solver: SF7 tables in cm or mm and T7 files convert to the very
// maps of the same mesh and values, and each fault of such a table ends the run with a
// message that names it, leaving existing maps as they were.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/run_cavmap.h"

namespace cavmap::testing {
namespace {

// Runs the field generator and cavmap on tables in scratch directories and judges the result by
// transcript, exit status and the bytes of the two maps. Accepted tables are held against a
// reference table: convert() runs each, and the binary and text maps must be identical. Refused
// tables must end with an exact message while maps already present keep their contents. The
// hand-made tables are put together from named pieces that replaced() alters, so the line numbers
// expected in the messages depend on how many lines each piece holds.
const std::string dialog =
    "  \n"
    " *SuperFish field map to PARMELA field map converter*\n"
    "  \n"
    "Enter the Superfish/SHY field map filename: "
    "Enter 1 for upstream half of cavity, -1 for downstream half:  -1\n";
const std::string loading = "  \n Loading fields...\n  \n";

struct Maps {
  RunResult run;
  std::string binary;
  std::string text;
};

// Answers the three questions with the table's name, side -1 and offset 0, then reads the maps,
// whose names add .bfm and .asc to the whole table name: cm.sf7 gives cm.sf7.bfm. Tables in one
// directory therefore need different names. The status is not checked here, so a caller must do
// that before relying on the maps.
Maps convert(const ScratchDir& dir, const std::string& name) {
  Maps maps;
  maps.run = run_cavmap(dir.path(), name + "\n-1\n0\n");
  maps.binary = file_contents(dir / (name + ".bfm"));
  maps.text = file_contents(dir / (name + ".asc"));
  return maps;
}

TEST(FieldFormats, Sf7InCmInMmAndT7GiveTheSameMaps) {
  ScratchDir dir;
  // The four tables share the generator's default mesh and field; just the layout, the length unit
  // or the line ends differ, so a difference between their maps comes from the way they are
  // written or read.
  ASSERT_EQ(run_fieldgen({"--format", "sf7", "--output", (dir / "cm.sf7").string()}), 0);
  ASSERT_EQ(
      run_fieldgen({"--format", "sf7", "--units", "mm", "--output", (dir / "mm.sf7").string()}), 0);
  ASSERT_EQ(run_fieldgen({"--format", "t7", "--output", (dir / "cav.t7").string()}), 0);
  ASSERT_EQ(run_fieldgen({"--format", "sf7", "--crlf", "--output", (dir / "crlf.sf7").string()}),
            0);

  const Maps cm = convert(dir, "cm.sf7");
  ASSERT_EQ(cm.run.status, 0) << cm.run.out;
  EXPECT_EQ(cm.run.err, "");
  // The pinned size keeps the comparisons below from passing on maps that are all empty or cut
  // short alike.
  EXPECT_EQ(cm.binary.size(), 4818528u);
  // The format line, then the mesh report and the loading as for any table; row 109 is node
  // (1, 109), z changing fastest.
  EXPECT_EQ(cm.run.out.find(dialog + " SF7 field table, lengths in cm\n"
                                     "  \n"
                                     " Mesh dimensions: \n"
                                     " Logical Nr x Nz :  41 x  161\n"
                                     " Physical r x z  :   6. x   6.4000001\n"
                                     " Total mesh points:  6601\n"
                                     "  \n"
                                     "  \n"
                                     " Loading fields...\n"
                                     "  \n"
                                     " 109 -10.4499702  0.\n"
                                     "  \n"
                                     " Done reading in Superfish/SHY file.\n"
                                     "  \n"
                                     " Enter dipole offset of field in Y-direction [cm]:\n"),
            0u)
      << cm.run.out;

  // Each table must announce its format and unit right after the dialog. CR LF line ends go
  // unmentioned, so the last entry expects the same line as cm.sf7.
  const struct {
    const char* name;
    const char* format_line;
  } others[] = {{"mm.sf7", " SF7 field table, lengths in mm, converted to cm\n"},
                {"cav.t7", " T7 field table, lengths in cm\n"},
                {"crlf.sf7", " SF7 field table, lengths in cm\n"}};
  for (const auto& other : others) {
    const Maps maps = convert(dir, other.name);
    EXPECT_EQ(maps.run.status, 0) << other.name << "\n" << maps.run.out;
    EXPECT_EQ(maps.run.out.find(dialog + other.format_line), 0u) << other.name;
    // With == inside EXPECT_TRUE a mismatch prints the table's name and not megabytes of map.
    EXPECT_TRUE(maps.binary == cm.binary) << other.name;
    EXPECT_TRUE(maps.text == cm.text) << other.name;
  }
}

// A small SF7 table of 3 x 3 nodes, 1 cm apart, in the solver's layout; its rows begin on
// line 11, so row n stands on line 10 + n.
const std::string banner = "Field solver banner\n\n";
const std::string title = "Electromagnetic fields for a rectangular area with corners at:\n";
const std::string corners = "(Zmin,Rmin) = (0.0,0.0)\n(Zmax,Rmax) = (2,2)\n";
// Counts intervals, not nodes: 2 increments over 2 cm make 3 nodes, 1 cm apart, in each direction.
const std::string increments = "Z and R increments:     2     2\n";
const std::string normalisation = "Interpolated fields normalized to E0 =    0.20000E+01 MV/m\n\n";
const std::string heading =
    "      Z             R              Ez            Er            |E|           H \n";
const std::string units =
    "    (cm)          (cm)           (MV/m)        (MV/m)        (MV/m)        (A/m) \n";
// Follows the last row. Reading must stop at the node count that the increments give, for this
// text is no row.
const std::string trailer = "\nStored-energy and magnetic-flux integrals for the area:\n";

// One node's line, with k the step along z and l the step along r, in the heading's column order:
// row(1, 1) gives z 1, r 1, Ez 1.5, Er 0.25, |E| 2 and H 100. Cases also hand the result to
// replaced() as the text to find, which works because equal arguments give equal text.
std::string row(int k, int l) {
  char text[128];
  std::snprintf(text, sizeof text, "%10.5f%14.5f%14.6E%14.6E%14.6E%14.6E\n", k * 1.0, l * 1.0,
                2.0 - 0.5 * l, 0.25 * k * l, 2.0, 100.0 * l);
  return text;
}

std::string rows(int count = 9) {
  std::string text;
  for (int n = 0; n < count; ++n) text += row(n % 3, n / 3);
  return text;
}

std::string sf7_header() {
  return banner + title + corners + increments + normalisation + heading + units;
}

std::string sf7_table() {
  return sf7_header() + rows() + trailer;
}

// Replaces the first match and no other, so the search text must meet the intended place first. If
// it is not found the test program aborts; otherwise the table would stay unchanged and the case
// would test something else.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) std::abort();
  return text.replace(at, from.size(), to);
}

// Applies the changes in turn, each to the result of the one before, so a later search can also
// meet text that an earlier change put in.
std::string replaced(std::string text,
                     std::initializer_list<std::pair<std::string, std::string>> changes) {
  for (const auto& [from, to] : changes) text = replaced(text, from, to);
  return text;
}

// The generator's half cell is the mode from its end wall to the cavity's middle, 81 nodes
// along z; it sets the z range itself.
TEST(FieldFormats, GeneratorsHalfCellIsTheModeUpToTheMiddle) {
  ScratchDir dir;
  ASSERT_EQ(run_fieldgen({"--half", "--output", (dir / "half.txt").string()}), 0);
  // Half of the full 6.4 cm is 3.2 cm, and half of its 160 z intervals is 80, which makes 81 nodes
  // and keeps the spacing at 0.04 cm.
  ASSERT_EQ(run_fieldgen({"--zmax", "3.2", "--nz", "81", "--output", (dir / "cut.txt").string()}),
            0);
  EXPECT_EQ(file_contents(dir / "half.txt"), file_contents(dir / "cut.txt"));
  ASSERT_EQ(run_fieldgen({"--half", "--nz", "41", "--output", (dir / "coarse.txt").string()}), 0);
  ASSERT_EQ(run_fieldgen({"--zmax", "3.2", "--nz", "41", "--output", (dir / "cut41.txt").string()}),
            0);
  EXPECT_EQ(file_contents(dir / "coarse.txt"), file_contents(dir / "cut41.txt"));
  // A z limit of the caller's own contradicts the range that --half sets, so the generator must
  // refuse the pair with status 2.
  EXPECT_EQ(run_fieldgen({"--half", "--zmin", "1", "--output", (dir / "no.txt").string()}), 2);
}

TEST(FieldFormats, CrLfTrailingBlanksAndAnUnendedLastLineAreNoFaults) {
  ScratchDir dir;
  write_file(dir / "tidy.sf7", sf7_table());
  std::string untidy;
  // Each line end grows from one character to five: three blanks, CR and LF, which is why five
  // come off the end afterwards. The trailer is left out so that the last row is also the end of
  // the file.
  for (const char c : sf7_header() + rows())
    untidy += c == '\n' ? std::string("   \r\n") : std::string(1, c);
  untidy.resize(untidy.size() - 5);  // the last row without its line end
  write_file(dir / "untidy.sf7", untidy);

  const Maps tidy = convert(dir, "tidy.sf7");
  ASSERT_EQ(tidy.run.status, 0) << tidy.run.out;
  const Maps maps = convert(dir, "untidy.sf7");
  EXPECT_EQ(maps.run.status, 0) << maps.run.out;
  EXPECT_TRUE(maps.binary == tidy.binary);
  EXPECT_TRUE(maps.text == tidy.text);
}

// A table that the run refuses, and the console lines that must end the transcript: right
// after the side's echo for a fault of the header, after the loading announcement for a
// fault of the rows.
struct BadTable {
  const char* story;
  std::string file;
  std::string message;
  bool found_while_loading;
};

void PrintTo(const BadTable& c, std::ostream* out) {
  *out << c.story;
}

class BadFieldTable : public ::testing::TestWithParam<BadTable> {};

TEST_P(BadFieldTable, StopsWithItsMessageAndLeavesTheMapsAlone) {
  const BadTable& c = GetParam();
  ScratchDir dir;
  write_file(dir / "cav.txt", c.file);
  // The old contents survive only if neither map is truncated, replaced or removed before the
  // whole table has been accepted, which also covers a fault found in the last row.
  write_file(dir / "cav.txt.bfm", "old binary map");
  write_file(dir / "cav.txt.asc", "old text map");
  const RunResult result = run_cavmap(dir.path(), "cav.txt\n-1\n0\n");
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "");
  // For a fault of the rows just the end is compared, as the mesh report before it is not spelled
  // out here; a fault of the header must give the whole transcript exactly.
  if (c.found_while_loading) {
    const std::string end = loading + c.message;
    // Stops at a transcript shorter than the expected end: the unsigned subtraction below would
    // wrap round and substr would throw.
    ASSERT_GE(result.out.size(), end.size()) << result.out;
    EXPECT_EQ(result.out.substr(result.out.size() - end.size()), end) << result.out;
  } else {
    EXPECT_EQ(result.out, dialog + c.message);
  }
  EXPECT_EQ(file_contents(dir / "cav.txt.bfm"), "old binary map");
  EXPECT_EQ(file_contents(dir / "cav.txt.asc"), "old text map");
}

const std::string t7_header = "0.0 2.0 2 / z min, z max (cm), increments\n2856.0\n0.0 2.0 2\n";

// A T7 row holds four values and no coordinates; its place in the file alone gives its node, so
// nine equal lines make a valid 3 x 3 table.
std::string t7_rows(int count = 9) {
  std::string text;
  for (int n = 0; n < count; ++n) text += "2.0 0.5 2.06 100\n";
  return text;
}

// A table whose lines run long, and the short form of the same table: blanks, tabs and
// comments of any length and values of any number of digits give the short form's maps.
struct LongLines {
  const char* story;
  std::string file;
  std::string short_form;
};

void PrintTo(const LongLines& c, std::ostream* out) {
  *out << c.story;
}

class LongLinesOfATable : public ::testing::TestWithParam<LongLines> {};

TEST_P(LongLinesOfATable, ConvertToTheMapsOfTheShortForm) {
  const LongLines& c = GetParam();
  ScratchDir dir;
  write_file(dir / "long.txt", c.file);
  write_file(dir / "short.txt", c.short_form);
  const Maps short_maps = convert(dir, "short.txt");
  // Without a good reference the comparisons below would mean nothing, so a failed short form ends
  // the test.
  ASSERT_EQ(short_maps.run.status, 0) << short_maps.run.out;
  const Maps maps = convert(dir, "long.txt");
  EXPECT_EQ(maps.run.status, 0) << maps.run.out;
  EXPECT_EQ(maps.run.err, "");
  // The dialog takes 169 characters, so the first 200 also cover the line that names the format
  // and unit: the one for T7 is 31 characters long.
  EXPECT_EQ(maps.run.out.substr(0, 200), short_maps.run.out.substr(0, 200));
  EXPECT_TRUE(maps.binary == short_maps.binary);
  EXPECT_TRUE(maps.text == short_maps.text);
}

// Long filler that must change nothing: blanks where one would do, and zeros where they leave a
// value alone, as 5000 of them after "20." do.
const std::string blanks(4100, ' ');
const std::string zeros(5000, '0');

// The T7 file of the fault report: 2 x 2 nodes.
const std::string t7_file =
    "0 6.4 1\n3023.7\n0 6 1\n20 0 20 0\n-20 0 20 0\n0 0 0 43576.8\n0 0 0 -43576.8\n";

// The long forms keep each value and stretch its spelling. In T7ValueWithManyZeros 43576.8 becomes
// 4357.68, zeros, then E+, zeros and 1, which is still 4357.68 times 10.
// T7RowRunsOnAfterTrailingBlanks splits a row over two lines, so a T7 row may go on past a line
// end. T7HeaderWithALongComment looks for "0 6 1", which first matches on the third line because
// the first line reads 0 6.4 1. Sf7TitleWithTrailingBlanks takes off the title's own line end so
// that blanks can stand before the CR LF.
INSTANTIATE_TEST_SUITE_P(
    Sf7AndT7, LongLinesOfATable,
    ::testing::Values(
        LongLines{"T7FirstLineWithTrailingBlanks", replaced(t7_file, "0 6.4 1", "0 6.4 1" + blanks),
                  t7_file},
        LongLines{"T7HeaderWithALongComment",
                  replaced(replaced(t7_file, "3023.7", "3023.7 /" + std::string(5000, 'c')),
                           "0 6 1", "0\t" + blanks + "6 1 /" + blanks + "r"),
                  t7_file},
        LongLines{"T7RowWithLeadingBlanks", replaced(t7_file, "-20 0", blanks + "-20 0"), t7_file},
        LongLines{"T7RowRunsOnAfterTrailingBlanks",
                  replaced(t7_file, "20 0 20 0", "20 0" + blanks + "\n20 0"), t7_file},
        LongLines{"T7ValueWithManyZeros",
                  replaced(replaced(t7_file, "20 0 20 0", "20." + zeros + " 0 " + zeros + "20 0"),
                           "43576.8\n", "4357.68" + zeros + "E+" + zeros + "1\n"),
                  t7_file},
        LongLines{"Sf7TitleWithTrailingBlanks",
                  replaced(sf7_table(), title,
                           blanks + title.substr(0, title.size() - 1) + blanks + "\r\n"),
                  sf7_table()},
        LongLines{"Sf7IncrementsWithTrailingBlanks",
                  replaced(sf7_table(), increments,
                           "Z and R increments:" + blanks + "2\t" + blanks + "2" + blanks + "\n"),
                  sf7_table()},
        LongLines{
            "Sf7HeaderWithLongBlanksAndLines",
            replaced(sf7_table(),
                     {{banner, std::string(100000, '*') + "\n\n"},
                      {"(Zmin,Rmin) = (0.0,0.0)", blanks + "(Zmin,Rmin)" + blanks + "=" + blanks +
                                                      "(" + blanks + "0.0" + blanks + "," + blanks +
                                                      zeros + "0.0" + zeros + blanks + ")" +
                                                      blanks + "/" + blanks + "corner"},
                      {heading, "Z" + blanks + "R Ez Er |E|\t" + blanks + "H" + blanks + "\n"},
                      {units, blanks + "(cm) (cm) (MV/m)" + blanks + "(MV/m) (MV/m) (A/m)" +
                                  blanks + "\n"}}),
            sf7_table()},
        LongLines{"Sf7RowValuesWithManyDigits",
                  replaced(sf7_table(), row(1, 1),
                           "1." + zeros + " " + zeros + "1 " + "1.5" + zeros + " 0.25" + zeros +
                               " 2 100" + blanks + "\n"),
                  sf7_table()}),
    [](const ::testing::TestParamInfo<LongLines>& param_info) { return param_info.param.story; });

INSTANTIATE_TEST_SUITE_P(
    Sf7AndT7, BadFieldTable,
    ::testing::Values(
        BadTable{"Sf7EndsAfterItsTitle", banner + title,
                 " The SF7 table ends before its line (Zmin,Rmin) = (zmin,rmin)\n", false},
        BadTable{"Sf7LowerCornerMalformed", replaced(sf7_table(), "(0.0,0.0)", "(0.0;0.0)"),
                 " Line 4 of the SF7 table is not (Zmin,Rmin) = (zmin,rmin)\n", false},
        BadTable{"Sf7UpperCornerWithOneNumber", replaced(sf7_table(), "(2,2)", "(2)"),
                 " Line 5 of the SF7 table is not (Zmax,Rmax) = (zmax,rmax)\n", false},
        BadTable{"Sf7IncrementsMissing", replaced(sf7_table(), increments, "\n"),
                 " Line 6 of the SF7 table is not Z and R increments: nz nr\n", false},
        BadTable{"Sf7IncrementNotAWholeNumber", replaced(sf7_table(), "    2     2", "  2.5     2"),
                 " Line 6 of the SF7 table is not Z and R increments: nz nr\n", false},
        BadTable{"Sf7NoIncrement", replaced(sf7_table(), "    2     2", "    2     0"),
                 " The SF7 table has 2 Z and 0 R increments: each must be 1 or more.\n", false},
        BadTable{"Sf7NoLengthInZ", replaced(sf7_table(), "(2,2)", "(0,2)"),
                 " The SF7 table gives no length in z: Zmin = Zmax =  0.\n", false},
        BadTable{"Sf7CornerBeyondSinglePrecision", replaced(sf7_table(), "(2,2)", "(1D39,2)"),
                 " The SF7 table gives a corner beyond the range of single precision.\n", false},
        BadTable{"Sf7NoLengthInR", replaced(sf7_table(), "(2,2)", "(2,0.0)"),
                 " The SF7 table gives no length in r: Rmin = Rmax =  0.\n", false},
        BadTable{"Sf7LengthsInInches",
                 replaced(sf7_table(), units, "  (in) (in) (MV/m) (MV/m) (MV/m) (A/m)\n"),
                 " The SF7 table gives Z in (in), not in (cm) or (mm).\n", false},
        BadTable{"Sf7ZAndRInDifferentUnits",
                 replaced(sf7_table(), units, "  (cm) (mm) (MV/m) (MV/m) (MV/m) (A/m)\n"),
                 " The SF7 table gives R in (mm), not in (cm) like Z.\n", false},
        BadTable{"Sf7FieldInVoltsPerMetre",
                 replaced(sf7_table(), units, "  (cm) (cm) (MV/m) (V/m) (MV/m) (A/m)\n"),
                 " The SF7 table gives Er in (V/m), not in (MV/m).\n", false},
        BadTable{"Sf7UnitOfHMissing",
                 replaced(sf7_table(), units, "  (cm) (cm) (MV/m) (MV/m) (MV/m)\n"),
                 " The SF7 table's units line gives no unit for H.\n", false},
        BadTable{"Sf7MagnetostaticTable",
                 replaced(replaced(sf7_table(), heading, "  Z   R   Bz   Br   |B|   A\n"), units,
                          "  (cm) (cm) (G) (G) (G) (G-cm)\n"),
                 " The SF7 table has the columns Z R Bz Br |B| A\n"
                 " Only RF field tables with columns Z R Ez Er |E| H convert.\n",
                 false},
        BadTable{"Sf7EndsBeforeItsHeading", banner + title + corners + increments + "\n",
                 " The SF7 table ends before its line Z R Ez Er |E| H\n", false},
        BadTable{"Sf7EndsBeforeAllItsRows", sf7_header() + rows(8),
                 " The SF7 table ends after 8 of its 9 nodes.\n", true},
        BadTable{"Sf7LastRowCutShort", sf7_header() + rows(8) + "   2.00000       2.00000\n",
                 " Row 9 of the SF7 table, line 19: too few values.\n", true},
        BadTable{"Sf7ValueNotANumber", replaced(sf7_table(), row(2, 0), "2.0 0.0 2.0 n/a 2.0 0\n"),
                 " Row 3 of the SF7 table, line 13: \"n\" is not a number.\n", true},
        BadTable{"Sf7NullValue", replaced(sf7_table(), row(1, 1), "1.0,1.0,,0.25,2.0,100\n"),
                 " Row 5 of the SF7 table, line 15: two commas with no value between.\n", true},
        BadTable{"Sf7RowsWithRChangingFastest",
                 sf7_header() + row(0, 0) + row(0, 1) + row(0, 2) + row(1, 0) + row(1, 1) +
                     row(1, 2) + row(2, 0) + row(2, 1) + row(2, 2),
                 " Row 2 of the SF7 table, line 12: Z or R is off its grid line.\n"
                 " The rows must run z fastest, from Zmin and Rmin by the increments.\n",
                 true},
        BadTable{"T7NoLengthInZ", replaced(t7_header, "0.0 2.0 2 /", "1.0 1.0 2 /") + t7_rows(),
                 " The T7 file gives no length in z: Zmin = Zmax =  1.\n", false},
        // A header line with a typo, before rows of four numbers: still a T7 file, told
        // which line is wrong and what it must hold.
        BadTable{"T7FirstLineWithFourNumbers",
                 replaced(t7_header, "0.0 2.0 2 /", "0.0 2.0 2 2 /") + t7_rows(),
                 " Line 1 of the T7 file must hold z min, z max and the number of z "
                 "increments.\n",
                 false},
        BadTable{"T7FirstLineWithANullValue",
                 replaced(t7_header, "0.0 2.0 2 /", "0.0,,2.0 2 /") + t7_rows(),
                 " Line 1 of the T7 file must hold z min, z max and the number of z "
                 "increments.\n",
                 false},
        BadTable{"T7TwoFrequencies", replaced(t7_header, "2856.0", "2856.0 2") + t7_rows(),
                 " Line 2 of the T7 file must hold the frequency in MHz.\n", false},
        BadTable{"T7IncrementCountWithAPoint",
                 replaced(t7_header, "\n0.0 2.0 2\n", "\n0.0 2.0 2.5\n") + t7_rows(),
                 " Line 3 of the T7 file must hold r min, r max and the number of r "
                 "increments.\n",
                 false},
        BadTable{"T7NoIncrement", replaced(t7_header, "\n0.0 2.0 2\n", "\n0.0 2.0 0\n") + t7_rows(),
                 " The T7 file has 2 Z and 0 R increments: each must be 1 or more.\n", false},
        BadTable{"T7EndsBeforeAllItsRows", t7_header + t7_rows(5),
                 " The T7 file ends after 5 of its 9 nodes.\n", true},
        BadTable{"T7ValueNotANumber", t7_header + t7_rows(3) + "2.0 0.5 2.06 1OO\n" + t7_rows(5),
                 " Row 4 of the T7 file, line 7: \"1OO\" is not a number.\n", true},
        // A CR that does not end a line is no blank: it belongs to the value that holds it,
        // on a line of any length.
        BadTable{"T7ValueHoldsACr", replaced(t7_file, "20 0 20 0", "2\r0 0 20 0"),
                 " Row 1 of the T7 file, line 4: \"2\\r0\" is not a number.\n", true},
        BadTable{"T7ValueEndsInACrBeforeACrLf",
                 replaced(t7_file, "-20 0 20 0\n", blanks + "-20 0 20 0\r\r\n"),
                 " Row 2 of the T7 file, line 5: \"0\\r\" is not a number.\n", true},
        BadTable{"Sf7ValueHoldsACr",
                 replaced(sf7_table(), row(2, 1), blanks + "2.0 1.0 1.5 0.5 2.0\r100\n"),
                 " Row 6 of the SF7 table, line 16: \"2.0\\r100\" is not a number.\n", true},
        BadTable{"Sf7LongValueNotANumber",
                 replaced(sf7_table(), row(2, 1), "2.0 1.0 1.5 0.5 2.0 " + zeros + "x\n"),
                 " Row 6 of the SF7 table, line 16: \n"
                 " \"000000000000000000000000...\" is not a number.\n",
                 true},
        BadTable{"Sf7CornerHoldsACr", replaced(sf7_table(), "(0.0,0.0)", "(0.0,\r0.0)"),
                 " Line 4 of the SF7 table is not (Zmin,Rmin) = (zmin,rmin)\n", false},
        BadTable{"Sf7IncrementsHoldACr", replaced(sf7_table(), "    2     2", blanks + "2\r2"),
                 " Line 6 of the SF7 table is not Z and R increments: nz nr\n", false}),
    [](const ::testing::TestParamInfo<BadTable>& param_info) { return param_info.param.story; });

// An SHY table of 3 x 3 nodes whose free text speaks of SF7, with the SF7 title itself among
// the lines after its column heading: the heading comes first, so it is an SHY table.
TEST(FieldFormats, ShyTableThatMentionsSf7IsStillAnShyTable) {
  std::string table =
      " Converted from SF7 output: Electromagnetic fields for a rectangular area\n"
      "    ( 42)            1\n    ( 43)            3\n    ( 44)            1\n"
      "    ( 45)            3\n    ( 54)   0.0000E+00\n    ( 55)   2.0000E+00\n"
      "    ( 56)   0.0000E+00\n    ( 57)   2.0000E+00\n"
      "   K   L        H-PH    Z    R\n" +
      title + "\n\n";
  // Each node takes two lines, and the second holds no numbers, so it must be passed over. Z is k
  // - 1 and R is l - 1: k = 2, l = 3 gives "2 3 1.0 1.0 2.0 2.0 0.5 0 0". R changes fastest here,
  // the reverse of the SF7 order.
  for (int k = 1; k <= 3; ++k) {
    for (int l = 1; l <= 3; ++l) {
      table += std::to_string(k) + " " + std::to_string(l) + " 1.0 " + std::to_string(k - 1) +
               ".0 " + std::to_string(l - 1) + ".0 2.0 0.5 0 0\nsecond line\n";
    }
  }
  ScratchDir dir;
  write_file(dir / "cav.txt", table);
  const RunResult result = run_cavmap(dir.path(), "cav.txt\n-1\n0\n");
  EXPECT_EQ(result.status, 0) << result.out;
  // SF7 and T7 tables print a format line after the dialog; here the mesh report follows at once,
  // which shows that the table was not taken for either.
  EXPECT_EQ(result.out.find(dialog + "  \n Mesh dimensions: \n Logical Nr x Nz :  3 x  3\n"), 0u)
      << result.out;
}

}  // namespace
}  // namespace cavmap::testing
