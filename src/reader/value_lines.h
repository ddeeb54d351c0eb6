// The lines of an SF7 table or a T7 file. Their numbers are separated by blanks or commas,
// and a "/" starts a comment that runs to the end of its line. A row of the table starts on
// a new line and takes its values from as many lines as it needs; whatever its last line
// holds after them is passed over.
//
// A line may be of any length: blanks, tabs and comments may run on for any number of
// characters and a number may have any number of digits, and the lines are read as a stream
// of characters that keeps only what the rules need, so that reading costs the same small
// memory whatever the length.
//
// A line ends at a line feed, at a CR right before a line feed, or at the end of the file
// (a CR right before it included). A CR anywhere else is an ordinary character, not a
// blank: a value that holds one is not a number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "reader/decimal_number.h"
#include "runtime/streams.h"

namespace cavmap {

// A line of free text, held in a bounded form that reads under the rules for such lines as
// the whole line would: every run of blanks and tabs is cut to its first longest_blanks
// characters, every word (a run of other characters) to its first longest_word, and the
// whole to its first kept_characters. Its first 20 characters (where the SHY column heading
// stands), its text between leading and trailing blanks (the SF7 title), and its first words
// with their first 40 characters (the column heading and the units, and what messages show
// of them) are those of the line.
struct TextLine {
  static constexpr std::size_t longest_blanks = 32;
  static constexpr std::size_t longest_word = 64;
  static constexpr std::size_t kept_characters = 4096;

  std::string text;
  std::int64_t number = 0;  // counted from 1 at the line where the source began
};

// Reads the field stream line by line from where it stands, a character at a time.
class LineSource {
 public:
  static constexpr int line_end = -1;

  explicit LineSource(Streams& streams) : streams_(streams) {}

  // Passes over the rest of the current line and begins the next one. False at the end of
  // the file. A last line without a line end is a line.
  bool next();
  // next(), then the whole line as text.
  bool next(TextLine& line);
  // The line begun last, counted from 1.
  std::int64_t number() const { return lines_read_; }

  // Within the current line: its next character, or line_end at its end.
  int peek() const { return ahead_; }
  // Moves past the character that peek() gives; at the line end it stays there.
  void advance();
  // Passes over blanks and tabs.
  void skip_blanks();
  // Passes over `text` when the line goes on with it; false, having passed over the
  // characters that matched, when it does not.
  bool take(std::string_view text);
  // Passes over the rest of the line, its line end included.
  void finish_line();
  // Passes over the characters from peek() on up to the first for which `ends` holds, or
  // the line end, and hands them to `take` a piece at a time. Where `take` returns false it
  // stops within the run, which is then left unread. The pieces are the bytes already read
  // ahead where they can be, so that a long run costs a few operations a character.
  template <typename Ends, typename Take>
  void pass_over(Ends ends, Take take);

 private:
  void look();

  Streams& streams_;
  std::int64_t lines_read_ = 0;
  int ahead_ = line_end;
};

template <typename Ends, typename Take>
void LineSource::pass_over(Ends ends, Take take) {
  Stream& field = streams_.field();
  while (ahead_ != line_end && !ends(ahead_)) {
    const char first = static_cast<char>(ahead_);
    if (!take(std::string_view(&first, 1))) return;
    // The bytes read ahead that go on with the run. A CR or a line feed may end the line:
    // look() decides.
    const std::string_view bytes = field.buffered();
    std::size_t size = 0;
    while (size < bytes.size() && bytes[size] != '\n' && bytes[size] != '\r' &&
           !ends(static_cast<unsigned char>(bytes[size]))) {
      ++size;
    }
    if (size > 0) {
      const bool more = take(bytes.substr(0, size));
      field.skip(size);
      if (!more) return;
    }
    look();
  }
}

// Blanks and tabs at both ends removed.
std::string_view trimmed(std::string_view text);
// The words of a line: its runs of characters other than blanks and tabs.
std::vector<std::string_view> words_of(std::string_view text);

// The numbers of the line from where it stands: exactly `count` numbers separated by blanks
// or commas, without a null value, up to the line end or a comment. With a `closing`
// character the list ends there instead, and only blanks or a comment may follow it.
// nullopt when the line holds anything else; the rest of the line is then not read.
std::optional<std::vector<DecimalNumber>> read_numbers(LineSource& lines, std::size_t count,
                                                       char closing = '\0');

// The count of numbers on the line from where it stands, when it holds nothing else:
// numbers separated by blanks or commas (null values between commas included), up to the
// line end or a comment. nullopt when the line holds anything else; the rest of the line is
// then not read.
std::optional<std::size_t> count_numbers(LineSource& lines);

// What reading a row of the table found.
enum class RowOutcome {
  read,            // every value of the row
  end_of_table,    // the file ended before the row began
  too_few_values,  // the file ended within the row
  not_a_number,    // a value that is not a number (in `token`)
  null_value,      // two commas in a row, or a comma before the row's first value
  unreadable,      // the file could not be read
};

struct RowRead {
  // A value that is not a number keeps this many characters of its start in `token`.
  static constexpr std::size_t kept_token_characters = 64;

  RowOutcome outcome = RowOutcome::read;
  std::int64_t first_line = 0;  // the line on which the row starts
  std::int64_t line = 0;        // the line on which the reading ended
  std::string token;            // the start of the value that is not a number
  bool token_cut = false;       // the value runs on beyond `token`
};

// Reads rows of a fixed number of values.
class RowReader {
 public:
  explicit RowReader(LineSource& lines) : lines_(lines) {}

  // Fills `values`, one per column. Lines that hold no value before a row are passed over.
  RowRead read(std::span<DecimalNumber> values);

 private:
  LineSource& lines_;
  DecimalScanner scanner_;
  std::string token_;  // the start of the value read last
};

}  // namespace cavmap
