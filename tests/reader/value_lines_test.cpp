#include "reader/value_lines.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "field_file.h"

namespace cavmap {
namespace {

class Rows : public test::FieldFileTest {
 protected:
  std::vector<RowRead> read_rows(const std::string& file, std::size_t per_row,
                                 std::vector<std::vector<float>>& values) {
    streams.close_all();  // a file of its own for each call
    open_field_file(file);
    LineSource lines(streams);
    RowReader reader(lines);
    std::vector<RowRead> reads;
    for (;;) {
      std::array<DecimalNumber, 6> row;
      const RowRead read = reader.read(std::span(row.data(), per_row));
      reads.push_back(read);
      if (read.outcome != RowOutcome::read) return reads;
      values.emplace_back();
      for (std::size_t i = 0; i < per_row; ++i) values.back().push_back(row[i].nearest_float());
    }
  }
};

// As a Fortran program writes a T7 file: H on a line of its own, after a comment.
TEST_F(Rows, RowRunsOnOverLinesAndPassesOverCommentsAndTheRestOfItsLastLine) {
  std::vector<std::vector<float>> values;
  const auto reads = read_rows(
      "\n / a comment before the first row\n"
      "  -2.5  0.0  2.5  /Ez(MV/m), Er(MV/m), E\n"
      "  7.0  /H (A/m)\n"
      "1,2 , 3,4 five six\n"
      "5 6\n\n7\r\n8\n",
      4, values);
  ASSERT_EQ(reads.size(), 4u);
  EXPECT_EQ(reads[0].first_line, 3);
  EXPECT_EQ(reads[0].line, 4);
  EXPECT_EQ(reads[3].outcome, RowOutcome::end_of_table);
  EXPECT_EQ(values, (std::vector<std::vector<float>>{
                        {-2.5f, 0.0f, 2.5f, 7.0f}, {1, 2, 3, 4}, {5, 6, 7, 8}}));
}

TEST_F(Rows, FaultsOfARowAreNamedWithTheirLine) {
  const struct {
    const char* file;
    RowOutcome outcome;
    std::int64_t line;
    const char* token;
  } cases[] = {
      {"1 2 3 4\n1 2\n3", RowOutcome::too_few_values, 3, ""},
      {"1 2 3 4\n1,,2 3 4\n", RowOutcome::null_value, 2, ""},
      {"1 2 3 4\n1 2\n, 3 4 5\n", RowOutcome::read, 3, ""},
      {"1 2 3 4\n1 2,\n, 3 4 5\n", RowOutcome::null_value, 3, ""},
      {"1 2 3 4\n1 2 x3 4\n", RowOutcome::not_a_number, 2, "x3"},
  };
  for (const auto& c : cases) {
    std::vector<std::vector<float>> values;
    const auto reads = read_rows(c.file, 4, values);
    ASSERT_GE(reads.size(), 2u) << c.file;
    EXPECT_EQ(reads[1].outcome, c.outcome) << c.file;
    EXPECT_EQ(reads[1].line, c.line) << c.file;
    EXPECT_EQ(reads[1].token, c.token) << c.file;
  }
}

// Blanks, tabs and comments of any length, and values of any number of digits, read as
// their short forms do: the lines are read as they come, with nothing cut.
TEST_F(Rows, LinesOfAnyLengthReadAsTheirShortForm) {
  const std::string blanks(5000, ' ');
  const std::string zeros(5000, '0');
  const std::string short_form = "1 2 3 4\n5 6 7 8\n";
  const struct {
    const char* story;
    std::string file;
  } cases[] = {
      {"leading blanks", blanks + "1 2 3 4\n" + blanks + "5 6 7 8\n"},
      {"trailing blanks before a row runs on", "1 2" + blanks + "\n3 4\n5 6 7 8" + blanks + "\n"},
      {"tabs and blanks between values", "1\t" + blanks + "\t2 3 4\n5 6 7" + blanks + "8\n"},
      {"long comments", "1 2 3 4 /" + std::string(10000, 'c') + "\n/" + blanks + "\n5 6 7 8\n"},
      {"long rest of a row's last line", "1 2 3 4 " + std::string(10000, '9') + "\n5 6 7 8\n"},
      {"digits of any number",
       zeros + "1 2." + zeros + " 3" + zeros + "E-5000 " + "0." + zeros + "4E5001\n5 6 7 8\n"},
  };
  std::vector<std::vector<float>> expected;
  const auto short_reads = read_rows(short_form, 4, expected);
  for (const auto& c : cases) {
    std::vector<std::vector<float>> values;
    const auto reads = read_rows(c.file, 4, values);
    EXPECT_EQ(values, expected) << c.story;
    ASSERT_EQ(reads.size(), short_reads.size()) << c.story;
    EXPECT_EQ(reads.back().outcome, RowOutcome::end_of_table) << c.story;
  }
}

// A CR is a line end only right before a line feed or the end of the file; anywhere else it
// is a character of the value that holds it.
TEST_F(Rows, ALoneCrIsNoSeparator) {
  std::vector<std::vector<float>> values;
  auto reads = read_rows("1 2 3 4\r\n5 6 7 8\r", 4, values);
  EXPECT_EQ(values, (std::vector<std::vector<float>>{{1, 2, 3, 4}, {5, 6, 7, 8}}));
  EXPECT_EQ(reads.back().outcome, RowOutcome::end_of_table);

  const struct {
    const char* file;
    std::int64_t line;
    const char* token;
  } cases[] = {
      {"1 2 3 4\n2\r0 0 20 0\n", 2, "2\r0"},
      {"1 2 3 4\n5 6\r\r\n7 8\n", 2, "6\r"},
      {"1 2 3 4\n5 6 7\n\r8\n", 3, "\r8"},
  };
  for (const auto& c : cases) {
    values.clear();
    reads = read_rows(c.file, 4, values);
    ASSERT_EQ(reads.size(), 2u) << c.file;
    EXPECT_EQ(reads[1].outcome, RowOutcome::not_a_number) << c.file;
    EXPECT_EQ(reads[1].line, c.line) << c.file;
    EXPECT_EQ(reads[1].token, c.token) << c.file;
  }
}

// A value that is not a number keeps only the start of its text, however long it is.
TEST_F(Rows, ALongValueThatIsNoNumberKeepsItsStart) {
  std::vector<std::vector<float>> values;
  const auto reads = read_rows("1 2 3 " + std::string(100000, '7') + "x\n", 4, values);
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0].outcome, RowOutcome::not_a_number);
  EXPECT_EQ(reads[0].token, std::string(RowRead::kept_token_characters, '7'));
  EXPECT_TRUE(reads[0].token_cut);
}

}  // namespace
}  // namespace cavmap
