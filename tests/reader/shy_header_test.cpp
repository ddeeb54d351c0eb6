/*
 * Checks how scan_header and skip_heading take a field file from its first line to its first
 * record. The scan collects numbered parameters until it meets the heading or has read 1000 lines,
 * then derives the grid bounds from them. The skip goes on from where the scan left the stream and
 * drops three lines, so the two must run in this order. A missing bound makes the scan return
 * false with a console message, while unreadable text or an early end of the file throws a
 * FatalFailure that carries a word and a unit.
 */
#include "reader/shy_header.h"

#include <gtest/gtest.h>

#include <string>

#include "field_file.h"
#include "runtime/fatal_failure.h"
#include "runtime/line_read.h"

namespace cavmap {
namespace {

using test::FieldFileTest;
using test::parameter_line;

// The scan stops at the first of these lines and the skip drops the next three, so a correct
// position shows as the first record being read next.
constexpr std::string_view heading_lines_and_first_record =
    "   K   L        H-PH     Z\n"
    "heading 1\n"
    "heading 2\n"
    "heading 3\n"
    "first record\n";

// The header's bound parameters, each on a line of its own.
std::string bound_lines() {
  return parameter_line(42, "1") + parameter_line(43, "10") + parameter_line(44, "1") +
         parameter_line(45, "20") + parameter_line(54, "0.000E+00") +
         parameter_line(55, "6.500E+00") + parameter_line(56, "0.000E+00") +
         parameter_line(57, "6.000E+00");
}

class HeaderScan : public FieldFileTest {
 protected:
  // Reads on from the stream's present position and cuts trailing blanks. On a blank line the
  // search finds nothing, and npos + 1 wraps to 0, which gives an empty string.
  std::string next_line() {
    const std::string line = read_line_or_fail(streams.field(), streams.transfer, 80);
    return line.substr(0, line.find_last_not_of(' ') + 1);
  }
};

TEST_F(HeaderScan, CollectsParametersAndDerivesTheBounds) {
  open_field_file(
      " Title of the problem\n" + parameter_line(1, "1.5E+01") +  // an upper-case E makes a real
      parameter_line(2, "12") +                                   // a plain integer
      parameter_line(3, "12") + parameter_line(3, "13") +         // the later line stays
      parameter_line(0, "12.5") +   // no parameter: its value is never converted
      "    (   )   12.5\n" +        // a blank number is 0
      parameter_line(-5, "12.5") +  // numbers outside 1..128 are passed over too
      parameter_line(200, "12.5") + parameter_line(128, "7") +
      parameter_line(4, ",") +            // a null value gives no value
      "    (  5)           25" + "0\n" +  // a value is cut after character 22
      parameter_line(42, "1.9E+00") + parameter_line(43, "10") + parameter_line(44, "-5.0E-01") +
      parameter_line(45, "20") + parameter_line(54, "0.000E+00") + parameter_line(55, "6.500E+00") +
      parameter_line(56, "0.000E+00") + parameter_line(57, "6.000E+00") +
      "  K   L        H-PH\n" +  // indented otherwise: not the heading
      std::string(heading_lines_and_first_record) + parameter_line(6, "1"));

  ASSERT_TRUE(scan_header(streams, console, parameters, grid));

  EXPECT_EQ(parameters.value(1), 15.0f);
  EXPECT_EQ(parameters.value(2), 12.0f);
  EXPECT_EQ(parameters.value(3), 13.0f);
  EXPECT_EQ(parameters.value(128), 7.0f);
  // The empty optional tells a parameter without a value from one that is 0.
  EXPECT_EQ(parameters.value(4), std::nullopt);
  // The 25 ends at character 22 and the 0 after it is character 23, so the value is 25 and not
  // 250.
  EXPECT_EQ(parameters.value(5), 25.0f);
  EXPECT_EQ(parameters.value(6), std::nullopt);  // after the heading
  EXPECT_EQ(grid.INDEX.KMIN, 1);                 // 1.9 truncated
  EXPECT_EQ(grid.INDEX.KMAX, 10);
  EXPECT_EQ(grid.INDEX.LMIN, 0);  // -0.5 truncated toward zero
  EXPECT_EQ(grid.INDEX.LMAX, 20);
  skip_heading(streams);
  EXPECT_EQ(next_line(), "first record");
  EXPECT_EQ(console_text(), "");
}

TEST_F(HeaderScan, EndsAfterTheThousandthLineWithoutAHeading) {
  std::string file = bound_lines() + "  K   L        H-PH\n";
  for (int line = 10; line < 1000; ++line) file += " free text\n";
  file += parameter_line(43, "33");  // line 1000, the last one scanned
  file += parameter_line(45, "44");  // line 1001, discarded by the heading skip
  file += "   K   L        H-PH\n";  // lines 1002 and 1003, discarded too
  file += parameter_line(1, "1");
  file += "first record\n";
  open_field_file(file);

  ASSERT_TRUE(scan_header(streams, console, parameters, grid));
  EXPECT_EQ(grid.INDEX.KMAX, 33);
  EXPECT_EQ(grid.INDEX.LMAX, 20);
  skip_heading(streams);
  EXPECT_EQ(next_line(), "first record");
  EXPECT_EQ(parameters.value(1), std::nullopt);
}

struct MissingCase {
  std::string header;
  const char* message;
};

class MissingBound : public HeaderScan, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingBound, NamesTheFirstMissingBoundParameterAndStops) {
  // With the heading in place the scan ends there. Without it, the end of the file would raise a
  // fatal failure before the bounds are checked.
  open_field_file(GetParam().header + std::string(heading_lines_and_first_record));
  EXPECT_FALSE(scan_header(streams, console, parameters, grid));
  EXPECT_EQ(console_text(), GetParam().message);
  // Two of the headers do give 42 and 43, yet the index stays at 0: no bound is stored until all
  // of them are known to be present.
  EXPECT_EQ(grid.INDEX.KMIN, 0);
  EXPECT_EQ(grid.INDEX.KMAX, 0);
}

// The second header lacks 45, 54 and 57, and the lowest is named. The third lacks only 54 and
// holds a 154, which must not be taken for it.
INSTANTIATE_TEST_SUITE_P(
    Headers, MissingBound,
    ::testing::Values(
        MissingCase{"", " Header parameter 42 is missing in the Superfish/SHY file.\n"},
        MissingCase{parameter_line(42, "1") + parameter_line(43, "10") + parameter_line(44, "1") +
                        parameter_line(55, "1") + parameter_line(56, "1"),
                    " Header parameter 45 is missing in the Superfish/SHY file.\n"},
        MissingCase{parameter_line(42, "1") + parameter_line(43, "10") + parameter_line(44, "1") +
                        parameter_line(45, "20") + parameter_line(55, "1") +
                        parameter_line(56, "1") + parameter_line(57, "1") +
                        parameter_line(154, "1"),
                    " Header parameter 54 is missing in the Superfish/SHY file.\n"}));

struct UnreadableCase {
  std::string line;
  const char* word;
  int unit;
};

class UnreadableHeader : public HeaderScan, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableHeader, EndsTheRunOnTheRightStream) {
  const UnreadableCase& c = GetParam();
  // Unit 60 goes with a line whose text does not convert, so the heading follows to rule out the
  // end of the file as the cause. Unit 40 goes with the file ending, so there the heading is left
  // out.
  const bool with_heading = c.unit == 60;
  open_field_file(bound_lines() + c.line +
                  (with_heading ? std::string(heading_lines_and_first_record) : ""));
  try {
    scan_header(streams, console, parameters, grid);
    ADD_FAILURE() << "no failure";
  } catch (const FatalFailure& failure) {
    EXPECT_EQ(failure.word(), c.word);
    EXPECT_EQ(failure.unit(), c.unit);
  }
}

// An upper-case E decides the conversion: 12.5 and 1.5e+01 are read as integers and fail, while EV
// is read as a real and fails as a number. The parameter number takes three characters, so (12))
// puts a parenthesis into it. A blank value is fatal, unlike the lone comma, which counts as a
// null value.
INSTANTIATE_TEST_SUITE_P(
    Lines, UnreadableHeader,
    ::testing::Values(
        UnreadableCase{parameter_line(1, "12.5"), "invalid integer", 60},
        UnreadableCase{parameter_line(1, "1.5e+01"), "invalid integer", 60},  // not upper case
        UnreadableCase{parameter_line(1, "EV"), "invalid number", 60},
        UnreadableCase{"    (12))   1\n", "fmt", 60},  // a parenthesis in the number
        UnreadableCase{"    (  1)\n", "list in", 60},  // a blank value
        UnreadableCase{parameter_line(1, "1") + "no heading\n", "fmt", 40}));  // file ends

TEST_F(HeaderScan, HeadingSkipAtTheEndOfTheFileIsFatal) {
  open_field_file(bound_lines() + "   K   L        H-PH\n" + "only one line\n");
  // The scan has to succeed first, so that the failure caught below can come only from the skip,
  // which finds one line where it needs three.
  ASSERT_TRUE(scan_header(streams, console, parameters, grid));
  try {
    skip_heading(streams);
    ADD_FAILURE() << "the file ended within the heading";
  } catch (const FatalFailure& failure) {
    EXPECT_EQ(failure.word(), "fmt");
    EXPECT_EQ(failure.reason(), "end of file");
    EXPECT_EQ(failure.unit(), 40);
  }
}

}  // namespace
}  // namespace cavmap
