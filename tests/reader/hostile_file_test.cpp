// Files that are no field table, or a table pushed to absurd sizes: the reader ends each
// one in order (a result, or the fatal failure report) and never reaches outside the grid.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "field_file.h"
#include "reader/field_table.h"
#include "reader/mesh_report.h"
#include "reader/shy_header.h"
#include "reader/shy_table.h"
#include "runtime/fatal_failure.h"

namespace cavmap {
namespace {

using test::parameter_line;
using test::record;

// Fixture for files that may end the reading in different ways: one helper turns each ending into
// a word a test can compare, the other checks that no record was stored in the grid.
class HostileFile : public test::FieldFileTest {
 protected:
  // The reader's phases in the driver's order, up to the end of the loading.
  std::string read_as_the_driver_does(const std::string& file) {
    open_field_file(file);
    try {
      // The scan sets the bounds in grid.INDEX that the later phases work from, and the heading
      // must be skipped before the loading, so that the first line loaded is a record.
      if (!scan_header(streams, console, parameters, grid)) return "missing parameter";
      check_capacity(console, grid);
      skip_heading(streams);
      report_mesh(console, grid.INDEX);
      switch (load_field_table(streams, console, grid)) {
        case LoadOutcome::done:
          return "done";
        case LoadOutcome::bad_record:
          return "bad record";
        case LoadOutcome::no_spacing:
          return "no spacing";
      }
    } catch (const FatalFailure& failure) {
      return "fatal " + failure.word();
    }
    // Reached only when the outcome matches none of the three cases above, so a test can reject
    // this word as an undefined ending.
    return "?";
  }

  // Looks at the NRMP by NZMP nodes of the capacity as built, counted from 1. The exact comparison
  // with 0 tells something only if the records of the file carry nonzero fields.
  bool grid_untouched() const {
    for (const Plane plane : {Plane::ER, Plane::EZ, Plane::HPHI}) {
      for (int K = 1; K <= NZMP; ++K) {
        for (int L = 1; L <= NRMP; ++L) {
          if (grid.node(plane, L, K) != 0.0f) return false;
        }
      }
    }
    return true;
  }
};

// The seed is given and the standard fixes the generator's sequence, so each run gets the same
// bytes. The mask keeps the low 8 bits of each number.
std::string garbage(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xff);
  return bytes;
}

// With no header in front, the bytes meet the header scan first, so a missing parameter or a fatal
// failure is an orderly ending here too.
TEST_F(HostileFile, BinaryGarbageEndsInOrder) {
  const std::string outcome = read_as_the_driver_does(garbage(1 << 18, 1));
  EXPECT_NE(outcome, "?");
}

// The good header takes the reader as far as the records. From there on a fatal failure is no
// longer accepted: unreadable records must come back as an outcome.
TEST_F(HostileFile, BinaryGarbageAsTheTableEndsInOrder) {
  const std::string outcome = read_as_the_driver_does(test::header({}) + garbage(1 << 18, 2));
  EXPECT_TRUE(outcome == "bad record" || outcome == "no spacing" || outcome == "done") << outcome;
}

TEST_F(HostileFile, BinaryGarbageAsSf7OrT7RowsStopsInOrder) {
  const std::string sf7_header =
      "Electromagnetic fields for a rectangular area with corners at:\n"
      "(Zmin,Rmin) = (0,0)\n(Zmax,Rmax) = (5,1)\nZ and R increments: 400 70\n"
      "Z R Ez Er |E| H\n(cm) (cm) (MV/m) (MV/m) (MV/m) (A/m)\n";
  const std::string t7_header = "0 5 400\n2856\n0 1 70\n";
  for (const std::string& header : {sf7_header, t7_header}) {
    // Both files go through the same streams, so the previous one is closed before the next is
    // opened.
    streams.close_all();
    open_field_file(header + garbage(1 << 18, 3));
    EXPECT_FALSE(read_field_table(streams, console, parameters, grid));
  }
}

// The tail is 2 MiB, twice the bound tested below for read_field_table. Here the phases are called
// one by one, and they take such lines.
TEST_F(HostileFile, VeryLongLinesAreCutOrPassedOver) {
  const std::string long_tail(std::size_t{1} << 21, '9');
  std::string file = " " + long_tail + "\n" + test::header({});
  const std::string values = test::record_values({1, 1, 0, 0.0f, 0.0f, 5.0f, 0});
  // Dropping the line feed of the values puts the digits on the record's first line; the next run
  // of digits is its second line.
  file += values.substr(0, values.size() - 1) + " " + long_tail + "\n" + long_tail + "\n";
  // These records differ from the first in r and in z, which gives the loader both spacings.
  // Without them it would end with no spacing.
  file += record({1, 2, 0, 0.0f, 1.0f, 0, 0}) + record({2, 1, 0, 1.0f, 0.0f, 0, 0});
  EXPECT_EQ(read_as_the_driver_does(file), "done");
  EXPECT_EQ(grid.node(Plane::EZ, 1, 1), 5.0f);
}

// A line may run to 1 MiB before its line feed; one byte more, or a file that never ends a
// line, ends the reading of any kind of table with one line that says so.
constexpr std::size_t longest_line = std::size_t{1} << 20;

// One file and its expected ending. The line start is a byte offset counted from 0 and matters
// only when the file is refused.
struct BoundCase {
  const char* story;
  std::string file;
  bool reads;
  std::int64_t line_start = 0;  // of the line beyond the bound
};

// GoogleTest finds this function through the namespace of BoundCase, so it has to stay there. It
// prints the name of the case instead of the bytes of the struct.
void PrintTo(const BoundCase& c, std::ostream* out) {
  *out << c.story;
}

class TableLineBound : public test::FieldFileTest,
                       public ::testing::WithParamInterface<BoundCase> {};

TEST_P(TableLineBound, EndsTheReadingOnlyBeyondTheBound) {
  const BoundCase& c = GetParam();
  open_field_file(c.file);
  const bool read = read_field_table(streams, console, parameters, grid).has_value();
  const std::string text = console_text();
  const std::string refusal = " Not a field table: a line (from byte " +
                              std::to_string(c.line_start) +
                              ") runs on beyond 1048576 bytes (1 MiB) without a line end.\n";
  if (c.reads) {
    EXPECT_TRUE(read) << text.substr(text.size() > 400 ? text.size() - 400 : 0);
    EXPECT_EQ(text.find("Not a field table"), std::string::npos);
  } else {
    EXPECT_FALSE(read);
    // Checked first because the subtraction below would wrap around on a shorter text. The refusal
    // has to be the last thing on the console.
    ASSERT_GE(text.size(), refusal.size());
    EXPECT_EQ(text.substr(text.size() - refusal.size()), refusal);
  }
}

// A small SHY table whose first line is `first_line`, and whose first record's second line
// is `second_line`.
std::string shy_table(const std::string& first_line, const std::string& second_line = "") {
  std::string file = first_line + "\n" + test::header({});
  const std::string first_record = record({1, 1, 0, 0.0f, 0.0f, 5.0f, 0});
  if (second_line.empty()) {
    file += first_record;
  } else {
    file += test::record_values({1, 1, 0, 0.0f, 0.0f, 5.0f, 0}) + second_line + "\n";
  }
  return file + record({1, 2, 0, 0.0f, 1.0f, 0, 0}) + record({2, 1, 0, 1.0f, 0.0f, 0, 0});
}

const std::string t7_header = "0 6.4 1\n3023.7\n0 6 1\n";
// One increment in each direction makes 2 x 2 nodes, hence four rows.
const std::string t7_rows = "20 0 20 0\n-20 0 20 0\n0 0 0 43576.8\n0 0 0 -43576.8\n";

// A T7 file whose frequency line runs on in a comment to `length` bytes.
std::string t7_with_comment(std::size_t length) {
  // The start takes 8 bytes, so the length covers the whole line without its line feed and must be
  // at least 8. The line before it also fills 8 bytes with its line feed, hence the line start of
  // 8 in the refused case.
  const std::string start = "3023.7 /";
  return "0 6.4 1\n" + start + std::string(length - start.size(), 'c') + "\n0 6 1\n" + t7_rows;
}

const std::string sf7_title = "Electromagnetic fields for a rectangular area with corners at:\n";

// For the record line the expected start is found in a table with an ordinary second line: the
// position of the first record's values plus their length. Both tables are the same up to there.
INSTANTIATE_TEST_SUITE_P(
    AnyTable, TableLineBound,
    ::testing::Values(
        BoundCase{"ShyFreeTextLineAtTheBound", shy_table(std::string(longest_line, 'x')), true},
        BoundCase{"ShyFreeTextLineAtTheBoundWithCrLf",
                  shy_table(std::string(longest_line - 1, 'x') + "\r"), true},
        BoundCase{"ShyFreeTextLineBeyondTheBound", shy_table(std::string(longest_line + 1, 'x')),
                  false, 0},
        BoundCase{"ShyRecordLineBeyondTheBound",
                  shy_table("table", std::string(longest_line + 1, ' ')), false,
                  static_cast<std::int64_t>(
                      shy_table("table").find(test::record_values({1, 1, 0, 0.0f, 0.0f, 5.0f, 0})) +
                      test::record_values({1, 1, 0, 0.0f, 0.0f, 5.0f, 0}).size())},
        BoundCase{"NoLineEndAtAll", std::string(3 * longest_line, '\0'), false, 0},
        BoundCase{"T7CommentAtTheBound", t7_with_comment(longest_line), true},
        BoundCase{"T7CommentBeyondTheBound", t7_with_comment(longest_line + 1), false, 8},
        BoundCase{"Sf7BannerBeyondTheBound", std::string(longest_line + 1, '*') + "\n" + sf7_title,
                  false, 0}),
    [](const ::testing::TestParamInfo<BoundCase>& param_info) { return param_info.param.story; });

// Each line sets parameter 7, so no bound is found, and 42 is named because it is checked first.
TEST_F(HostileFile, AHeaderOfAHundredThousandLinesIsReadOnlyToItsThousandth) {
  std::string file;
  for (int line = 0; line < 100000; ++line) file += parameter_line(7, "1");
  EXPECT_EQ(read_as_the_driver_does(file), "missing parameter");
  EXPECT_EQ(console_text(), " Header parameter 42 is missing in the Superfish/SHY file.\n");
}

TEST_F(HostileFile, AbsurdBoundsAndCoordinatesNeverReachTheGrid) {
  // Bounds at both ends of the 32-bit range, and coordinates whose differences overflow.
  const std::string file =
      parameter_line(42, "-3.0E+09") + parameter_line(43, "3.0E+09") +
      parameter_line(44, "-3.0E+09") + parameter_line(45, "3.0E+09") +
      parameter_line(54, "3.0E+38") + parameter_line(55, "-3.0E+38") +
      parameter_line(56, "-3.0E+38") + parameter_line(57, "3.0E+38") +
      std::string(test::column_heading) + std::string(test::after_heading) +
      record({1, 1, 1, 3.0e38f, -3.0e38f, 1, 1}) + record({1, 2, 1, -3.0e38f, 3.0e38f, 1, 1}) +
      record({2, 1, 1, 3.0e38f, 3.0e38f, 1, 1}) + record({2, 2, 1, 0.0f, 0.0f, 1, 1});
  // Coordinates of 3.0E+38 and -3.0E+38 lie 6.0E+38 apart, beyond the largest float of about
  // 3.4E+38, yet the loading must still end normally.
  EXPECT_EQ(read_as_the_driver_does(file), "done");
  EXPECT_TRUE(grid_untouched());
  const std::string text = console_text();
  EXPECT_NE(text.find("Change NRMP"), std::string::npos);
  EXPECT_NE(text.find("Change NZMP"), std::string::npos);
  // The bounds span more nodes than a signed 32-bit integer can count, so the printed number stays
  // at its largest value.
  EXPECT_NE(text.find(" Logical Nr x Nz :  2147483647 x  2147483647\n"), std::string::npos);
}

}  // namespace
}  // namespace cavmap
