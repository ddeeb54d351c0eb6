// The lines of an SF7 table or a T7 file. Their numbers are separated by blanks or commas,
// and a "/" starts a comment that runs to the end of its line. A row of the table starts on
// a new line and takes its values from as many lines as it needs; whatever its last line
// holds after them is passed over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "reader/decimal_number.h"
#include "session/streams.h"

namespace cavmap {

// One line of the field file, without its line end and a CR before it.
struct TextLine {
  std::string text;
  bool cut = false;         // longer than kept_characters: the rest was passed over
  std::int64_t number = 0;  // counted from 1 at the line where the source began
};

// Reads the field stream line by line from where it stands. A line keeps its first
// kept_characters characters: no number of a table needs more, and a line of any length
// costs no more memory than that.
class LineSource {
 public:
  static constexpr std::size_t kept_characters = 4096;

  explicit LineSource(Streams& streams) : streams_(streams) {}

  // False at the end of the file. A last line without a line end is a line.
  bool next(TextLine& line);
  std::int64_t lines_read() const { return lines_read_; }

 private:
  Streams& streams_;
  std::int64_t lines_read_ = 0;
};

// Blanks and tabs at both ends removed.
std::string_view trimmed(std::string_view text);
// The words of a line: its runs of characters other than blanks and tabs.
std::vector<std::string_view> words_of(std::string_view text);

// The numbers of a line that holds numbers and nothing else (a comment aside), without a
// null value; nullopt otherwise.
std::optional<std::vector<DecimalNumber>> numbers_of(std::string_view text);

// What reading a row of the table found.
enum class RowOutcome {
  read,            // every value of the row
  end_of_table,    // the file ended before the row began
  too_few_values,  // the file ended within the row
  not_a_number,    // a value that is not a number (in `token`)
  null_value,      // two commas in a row, or a comma before the row's first value
  line_too_long,   // the row runs on beyond the characters kept of a line
  unreadable,      // the file could not be read
};

struct RowRead {
  RowOutcome outcome = RowOutcome::read;
  std::int64_t first_line = 0;  // the line on which the row starts
  std::int64_t line = 0;        // the line on which the reading ended
  std::string token;            // the value that is not a number
};

// Reads rows of a fixed number of values.
class RowReader {
 public:
  explicit RowReader(LineSource& lines) : lines_(lines) {}

  // Fills `values`, one per column. Lines that hold no value before a row are passed over.
  RowRead read(std::span<DecimalNumber> values);

 private:
  LineSource& lines_;
  TextLine line_;
};

}  // namespace cavmap
