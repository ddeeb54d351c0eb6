#include "reader/table_format.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "field_file.h"

namespace cavmap {
namespace {

const std::string sf7_title = "Electromagnetic fields for a rectangular area with corners at:";

std::string lines(int count, const std::string& text) {
  std::string all;
  for (int n = 0; n < count; ++n) all += text;
  return all;
}

struct FormatCase {
  const char* story;
  std::string file;
  TableFormat format;
};

void PrintTo(const FormatCase& c, std::ostream* out) {
  *out << c.story;
}

class Recognise : public test::FieldFileTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(Recognise, TellsTheFormatAndLeavesTheStreamAtTheStart) {
  open_field_file(GetParam().file);
  EXPECT_EQ(recognise_table_format(streams), GetParam().format);
  EXPECT_EQ(streams.field().position(), 0);
  EXPECT_EQ(streams.field().get(),
            GetParam().file.empty() ? Stream::end_of_stream : GetParam().file.front());
}

INSTANTIATE_TEST_SUITE_P(
    FirstLines, Recognise,
    ::testing::Values(
        FormatCase{"T7File", "50 70 99\r\n175.7\r\n0.0 3 19\r\n1 2 3 4\r\n", TableFormat::t7},
        FormatCase{"T7FileWithComments",
                   "0.0 15.0 60 /Zmin(cm), Zmax(cm), # of intervals.\n 2856.0 / not used\n"
                   "0.0,0.9,10 /Rmin(cm),Rmax(cm)\n",
                   TableFormat::t7},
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
        FormatCase{"EmptyFile", "", TableFormat::shy}),
    [](const ::testing::TestParamInfo<FormatCase>& param_info) { return param_info.param.story; });

}  // namespace
}  // namespace cavmap
