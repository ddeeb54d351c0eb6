/*
 * Checks how the format of a field table is told from the start of its text, and that looking does
 * not use the text up. Each case holds a whole file: the fixture opens it, the function under test
 * names a format, and the stream must then stand at position 0. The first suite asks
 * recognise_table_format(), which gives shy where nothing else fits. The second asks
 * shown_table_format(), which gives no format there, and then recognise_table_format() on the same
 * stream, so that the two are seen to agree.
 */
#include "reader/table_format.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "field_file.h"

namespace cavmap {
namespace {

// A std::string, so that a literal can be joined to it with +. It counts as a mark only when
// nothing but blanks shares its line: "From " before it gives shy.
const std::string sf7_title = "Electromagnetic fields for a rectangular area with corners at:";

std::string lines(int count, const std::string& text) {
  std::string all;
  for (int n = 0; n < count; ++n) all += text;
  return all;
}

struct FormatCase {
  // Also the last part of the test's name, so it must be unique within the suite and hold only
  // letters, digits and underscores.
  const char* story;
  std::string file;
  TableFormat format;
};

// GoogleTest finds this overload through the namespace of its argument; without it a failure would
// show the bytes of the struct.
void PrintTo(const FormatCase& c, std::ostream* out) {
  *out << c.story;
}

// WithParamInterface adds only GetParam(); the test base class comes with the fixture, and
// TestWithParam would bring it in a second time.
class Recognise : public test::FieldFileTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(Recognise, TellsTheFormatAndLeavesTheStreamAtTheStart) {
  open_field_file(GetParam().file);
  EXPECT_EQ(recognise_table_format(streams), GetParam().format);
  EXPECT_EQ(streams.field().position(), 0);
  // Reading a character shows that the stream really delivers from the start and does not just
  // report 0. An empty file has no front(), so it is told apart first and must give end_of_stream.
  EXPECT_EQ(streams.field().get(),
            GetParam().file.empty() ? Stream::end_of_stream : GetParam().file.front());
}

// Several cases differ from another in one thing. "50 70 99.0" has a count with a point, so its
// three lines alone give shy; with the rows "1 2 3 4" and "5 6 7 8" after them they give t7. The
// order of marks matters too: an SF7 title below the SHY heading leaves the file shy.
INSTANTIATE_TEST_SUITE_P(
    FirstLines, Recognise,
    ::testing::Values(
        FormatCase{"T7File", "50 70 99\r\n175.7\r\n0.0 3 19\r\n1 2 3 4\r\n", TableFormat::t7},
        FormatCase{"T7FileWithComments",
                   "0.0 15.0 60 /Zmin(cm), Zmax(cm), # of intervals.\n 2856.0 / not used\n"
                   "0.0,0.9,10 /Rmin(cm),Rmax(cm)\n",
                   TableFormat::t7},
        // Three lines of numbers that are no T7 header are a T7 file when rows of four
        // numbers follow them (its header has a fault), and are not without such rows.
        FormatCase{"IncrementCountWithAPointBeforeRows",
                   "50 70 99.0\n175.7\n0.0 3 19\n1 2 3 4\n5 6 7 8\n", TableFormat::t7},
        FormatCase{"FourValuesOnTheFirstLineBeforeRows",
                   "50 70 9 9\n175.7\n0.0 3 19\n\n1 2 3 4 / first row\n", TableFormat::t7},
        FormatCase{"NullValueInTheHeaderBeforeRows", "50,,70 99\n175.7\n0.0 3 19\n1,2,3,4\n",
                   TableFormat::t7},
        FormatCase{"NoIncrementBeforeRows", "50 70 0\n175.7\n0.0 3 19\n1 2 3 4\n", TableFormat::t7},
        FormatCase{"NumbersBeforeRowsOfThree", "50 70 9 9\n175.7\n0.0 3 19\n1 2 3\n",
                   TableFormat::shy},
        FormatCase{"NumbersBeforeARowOfFourAndText",
                   "50 70 9 9\n175.7\n0.0 3 19\n1 2 3 4\nend of table\n", TableFormat::shy},
        FormatCase{"WordInTheHeaderBeforeRows", "50 70 99\nfrequency 175.7\n0.0 3 19\n1 2 3 4\n",
                   TableFormat::shy},
        FormatCase{"EmptyLineInTheHeaderBeforeRows", "50 70 99\n\n0.0 3 19\n1 2 3 4\n",
                   TableFormat::shy},
        FormatCase{"IncrementCountWithAPoint", "50 70 99.0\n175.7\n0.0 3 19\n", TableFormat::shy},
        FormatCase{"NoIncrement", "50 70 0\n175.7\n0.0 3 19\n", TableFormat::shy},
        FormatCase{"FourValuesOnTheFirstLine", "50 70 99 1\n175.7\n0.0 3 19\n", TableFormat::shy},
        FormatCase{"TwoFrequencies", "50 70 99\n175.7 2\n0.0 3 19\n", TableFormat::shy},
        FormatCase{"NullValueInTheHeader", "50,,70 99\n175.7\n0.0 3 19\n", TableFormat::shy},
        FormatCase{"Sf7TitleWithBlanksAndCr", "banner\n\n   " + sf7_title + "   \r\n(Zmin",
                   TableFormat::sf7},
        FormatCase{"Sf7TitleOnLine1000", lines(999, "banner\n") + sf7_title + "\n",
                   TableFormat::sf7},
        FormatCase{"Sf7TitleOnLine1001", lines(1000, "banner\n") + sf7_title + "\n",
                   TableFormat::shy},
        FormatCase{"Sf7TitleWithOtherWords", "From " + sf7_title + "\n", TableFormat::shy},
        FormatCase{"Sf7TitleAfterTheShyHeading", test::header({}) + sf7_title + "\n",
                   TableFormat::shy},
        FormatCase{"ShyTable", test::header({}), TableFormat::shy},
        // Blanks, tabs and comments of any length are no different from short ones; a CR
        // that does not end a line is no blank.
        FormatCase{"T7FirstLineWithLongTrailingBlanks",
                   "0 6.4 1" + std::string(4100, ' ') + "\n3023.7\n0 6 1\n", TableFormat::t7},
        FormatCase{"T7HeaderWithLongBlanksAndComment",
                   "0\t" + std::string(5000, ' ') + "6.4 1\n3023.7 /" + std::string(5000, 'c') +
                       "\r\n" + std::string(5000, ' ') + "0 6 1\n",
                   TableFormat::t7},
        FormatCase{
            "T7HeaderWithManyDigits",
            "0 6.4" + std::string(5000, '0') + " 1\n3023.7\n" + std::string(5000, '0') + "0 6 1\n",
            TableFormat::t7},
        FormatCase{"T7HeaderWithACrInsideAValue", "0 6.4\r1\n3023.7\n0 6 1\n", TableFormat::shy},
        FormatCase{"T7HeaderWithACrBeforeACrLf", "0 6.4 1\n3023.7\r\r\n0 6 1\n", TableFormat::shy},
        FormatCase{"Sf7TitleBetweenLongBlanks",
                   std::string(5000, ' ') + sf7_title + std::string(5000, '\t') + "\r\n(Zmin",
                   TableFormat::sf7},
        FormatCase{"Sf7TitleAfterALongBannerLine",
                   std::string(100000, '*') + "\n" + std::string(100000, ' ') + "\n" + sf7_title,
                   TableFormat::sf7},
        FormatCase{"Sf7TitleWithACrInside",
                   "Electromagnetic fields\r for a rectangular area with corners at:\n",
                   TableFormat::shy},
        FormatCase{"ShyHeadingOnALongLine",
                   std::string(test::column_heading.substr(0, 20)) + std::string(5000, ' ') +
                       "H-PH\n" + sf7_title + "\n",
                   TableFormat::shy},
        FormatCase{"EmptyFile", "", TableFormat::shy}),
    [](const ::testing::TestParamInfo<FormatCase>& param_info) { return param_info.param.story; });

// Only a file with a format's own marks shows that format; what recognise_table_format()
// takes for an SHY table for want of any mark shows none.
struct ShownCase {
  const char* story;
  std::string file;
  // Empty when no format's marks are found; shy is expected only where the column heading stands
  // within the first 1000 lines.
  std::optional<TableFormat> format;
};

void PrintTo(const ShownCase& c, std::ostream* out) {
  *out << c.story;
}

// The SHY column heading and the lines after it, without the header before it.
const std::string heading_on = std::string(test::column_heading) + std::string(test::after_heading);

class Shown : public test::FieldFileTest, public ::testing::WithParamInterface<ShownCase> {};

TEST_P(Shown, OnlyAFormatsOwnMarksAndLeavesTheStreamAtTheStart) {
  open_field_file(GetParam().file);
  EXPECT_EQ(shown_table_format(streams), GetParam().format);
  // The recognition below reads the same stream, so it depends on this position as well.
  EXPECT_EQ(streams.field().position(), 0);
  // What the format's recognition then says is unchanged.
  EXPECT_EQ(recognise_table_format(streams), GetParam().format.value_or(TableFormat::shy));
}

// Rows count as a mark even when the header is at fault: "50 70 9 9" with a row of four after the
// header shows t7, while "50 70 99.0" without rows shows nothing.
INSTANTIATE_TEST_SUITE_P(
    FirstLines, Shown,
    ::testing::Values(
        ShownCase{"T7File", "50 70 99\r\n175.7\r\n0.0 3 19\r\n1 2 3 4\r\n", TableFormat::t7},
        ShownCase{"T7RowsAfterAFaultyHeader", "50 70 9 9\n175.7\n0.0 3 19\n\n1 2 3 4\n",
                  TableFormat::t7},
        ShownCase{"Sf7Title", "banner\n\n   " + sf7_title + "   \r\n(Zmin", TableFormat::sf7},
        ShownCase{"ShyHeading", test::header({}), TableFormat::shy},
        ShownCase{"ShyHeadingOnLine1000", lines(999, "banner\n") + heading_on, TableFormat::shy},
        ShownCase{"ShyHeadingOnLine1001", lines(1000, "banner\n") + heading_on, std::nullopt},
        ShownCase{"Sf7TitleOnLine1001", lines(1000, "banner\n") + sf7_title + "\n", std::nullopt},
        ShownCase{"ShyParametersWithoutTheHeading", test::parameter_line(42, "1"), std::nullopt},
        ShownCase{"Words", "Not a table at all.\n", std::nullopt},
        ShownCase{"ThreeLinesOfNumbersAlone", "50 70 99.0\n175.7\n0.0 3 19\n", std::nullopt},
        ShownCase{"EmptyFile", "", std::nullopt}),
    [](const ::testing::TestParamInfo<ShownCase>& param_info) { return param_info.param.story; });

}  // namespace
}  // namespace cavmap
