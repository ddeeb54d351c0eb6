#include "runtime/scratch_conversion.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "runtime/fatal_failure.h"
#include "runtime/free_form_read.h"

namespace cavmap {
namespace {

// Each conversion goes through the scratch stream as the header scan does it: the
// characters are written as a line, the stream steps back over it, the line is read back.
class ScratchConversion : public ::testing::Test {
 protected:
  void SetUp() override { scratch_.open_scratch("/tmp"); }
  void TearDown() override { scratch_.close(); }

  std::int32_t convert(const char* columns) {
    write_scratch_line(scratch_, transfer_, columns);
    scratch_.backspace();
    return read_three_column_integer(scratch_, transfer_);
  }

  Stream scratch_{unit::scratch, 4096};
  TransferState transfer_;
};

TEST_F(ScratchConversion, ReadsThreeColumnIntegers) {
  struct Case {
    const char* columns;
    std::int32_t value;
  };
  const Case cases[] = {
      {"  7", 7}, {"4 2", 42}, {"   ", 0}, {"-12", -12}, {"1,2", 1},
      {"+ 5", 5}, {"- 3", -3}, {"7", 7},   {"", 0},      {"999", 999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    EXPECT_EQ(convert(c.columns), c.value);
    EXPECT_EQ(transfer_.format, "");
    EXPECT_EQ(transfer_.direction, Direction::reading);
    EXPECT_EQ(transfer_.unit, unit::scratch);
  }
}

TEST_F(ScratchConversion, UnexpectedCharacterIsTheFatalFailure) {
  for (const char* columns : {"12)", "1-2", "--1", "1.5", " a "}) {
    SCOPED_TRACE(columns);
    try {
      convert(columns);
      ADD_FAILURE() << "no failure";
    } catch (const FatalFailure& failure) {
      EXPECT_EQ(failure.word(), "fmt");
      EXPECT_EQ(failure.reason(), "read unexpected character");
      EXPECT_EQ(failure.unit(), unit::scratch);
      EXPECT_EQ(transfer_.format, "(I3)");
    }
  }
}

TEST_F(ScratchConversion, ValueFieldIsReadBackFreeForm) {
  float value = 0.0f;
  write_scratch_line(scratch_, transfer_, "1.5E+01   ");
  EXPECT_EQ(transfer_.format, "");
  EXPECT_EQ(transfer_.direction, Direction::writing);
  scratch_.backspace();
  read_list_or_fail(scratch_, transfer_, {value});
  EXPECT_EQ(value, 15.0f);

  // A value field of blanks finds no value on its line and meets the end of the stream.
  write_scratch_line(scratch_, transfer_, "          ");
  scratch_.backspace();
  try {
    read_list_or_fail(scratch_, transfer_, {value});
    ADD_FAILURE() << "no failure";
  } catch (const FatalFailure& failure) {
    EXPECT_EQ(failure.word(), "list in");
    EXPECT_EQ(failure.reason(), "end of file");
    EXPECT_EQ(failure.unit(), unit::scratch);
  }
}

}  // namespace
}  // namespace cavmap
