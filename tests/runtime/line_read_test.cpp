/*
 * Checks how one text line is read into a field of fixed width. A complete line is cut or padded
 * with blanks to that width, and the next read starts on the following line. The two entry points
 * differ at the end of the input: read_line_or_fail returns a field that was already full and
 * otherwise throws, while read_line reports the end as an outcome even when the field was filled.
 */
#include "runtime/line_read.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/fatal_failure.h"
#include "temp_stream.h"

namespace cavmap {
namespace {

constexpr std::size_t name_width = 16;

// The text must not be longer than name_width: the subtraction is unsigned and would wrap to a
// huge count.
std::string padded(const std::string& text) {
  return text + std::string(name_width - text.size(), ' ');
}

TEST(LineRead, FillsTheFieldLineByLine) {
  // One byte per refill, then a buffer that takes the whole input at once, must give the same
  // fields.
  for (const std::size_t buffer_size : {std::size_t{1}, std::size_t{1} << 16}) {
    TempFileStream file("abc\nabcdefghijklmnopqrst\n\na\tb\n", buffer_size);
    TransferState transfer;
    EXPECT_EQ(read_line_or_fail(file.stream(), transfer, name_width), padded("abc"));
    // Cut after 16 characters; the rest of the line is passed over.
    EXPECT_EQ(read_line_or_fail(file.stream(), transfer, name_width), "abcdefghijklmnop");
    EXPECT_EQ(read_line_or_fail(file.stream(), transfer, name_width), padded(""));
    EXPECT_EQ(read_line_or_fail(file.stream(), transfer, name_width), padded("a\tb"));
    EXPECT_EQ(transfer.format, "");
    EXPECT_EQ(transfer.direction, Direction::reading);
  }
}

// A failed read leaves its format in the transfer state, where a completed one leaves it empty;
// `word` tells an end met within the field from one met before it.
void expect_failure(Stream& stream, const char* word) {
  TransferState transfer;
  try {
    read_line_or_fail(stream, transfer, name_width);
    ADD_FAILURE() << "no failure";
  } catch (const FatalFailure& failure) {
    EXPECT_EQ(failure.word(), word);
    EXPECT_EQ(failure.reason(), "end of file");
    EXPECT_EQ(failure.unit(), stream.unit());
    EXPECT_EQ(transfer.format, "(A)");  // still recorded for the report
  }
}

TEST(LineRead, ShortLastLineWithoutLineEndIsTheFatalEnd) {
  TempFileStream file("cav.txt");
  expect_failure(file.stream(), "fmt");
}

TEST(LineRead, NoLineAtAllIsTheFatalEnd) {
  TempFileStream file("");
  expect_failure(file.stream(), "fmt");
}

// A last line of the field's width without a line end fills the field; the end is met
// by the next read, at its start.
TEST(LineRead, FullLastLineWithoutLineEndIsReadAndTheNextReadFails) {
  TempFileStream file("abcdefghijklmnopqr");
  TransferState transfer;
  EXPECT_EQ(read_line_or_fail(file.stream(), transfer, name_width), "abcdefghijklmnop");
  // The read succeeded, yet passing over "qr" in search of a line end has already met the end.
  EXPECT_TRUE(file.stream().end_flag());
  expect_failure(file.stream(), "read start");
}

TEST(LineRead, ReadWithAnEndBranchReportsEveryEnd) {
  struct Case {
    const char* input;
    ReadOutcome outcome;
    const char* text;  // the field afterwards
  };
  const Case cases[] = {
      {"abc\n", ReadOutcome::done, "abc     "},
      {"abc", ReadOutcome::end_of_input, "abc....."},  // partly filled
      {"abcdefghij", ReadOutcome::end_of_input, "abcdefgh"},
      {"", ReadOutcome::end_of_input, "........"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    TempFileStream file(c.input);
    TransferState transfer;
    // The dots show which characters the read left untouched: "abc" without a line end is not
    // padded.
    std::string field(8, '.');
    const ReadResult result = read_line(file.stream(), transfer, field);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(field, c.text);
    EXPECT_EQ(transfer.format, "");
  }
  TempFileStream file("abcdefghij");
  TransferState transfer;
  std::string field(8, ' ');
  // This read uses up the input, so the next one starts at the end.
  read_line(file.stream(), transfer, field);
  const ReadResult again = read_line(file.stream(), transfer, field);
  EXPECT_EQ(again.outcome, ReadOutcome::end_of_input);
  EXPECT_STREQ(again.word, "read start");
}

}  // namespace
}  // namespace cavmap
