#include "reader/value_lines.h"

#include <algorithm>
#include <string_view>

#include "runtime/fatal_failure.h"

namespace cavmap {
namespace {

constexpr std::string_view line_format = "(A)";
constexpr char comment_mark = '/';

static_assert(LineSource::line_end == Stream::end_of_stream);

bool is_blank(int c) {
  return c == ' ' || c == '\t';
}

// A value runs up to a blank, a comma, a comment, the line end or the closing character.
bool ends_value(int c, char closing) {
  return c == LineSource::line_end || is_blank(c) || c == ',' || c == comment_mark ||
         (closing != '\0' && c == closing);
}

// Reads the value that starts where the line stands. With `shown`, keeps its first
// characters there for a message, one more than a message shows when there are more. A
// value that is no number is read no further than that.
std::optional<DecimalNumber> read_value(LineSource& lines, DecimalScanner& scanner, char closing,
                                        std::string* shown = nullptr) {
  scanner.clear();
  if (shown != nullptr) shown->clear();
  lines.pass_over(
      [closing](int c) { return ends_value(c, closing); },
      [&](std::string_view characters) {
        scanner.take(characters);
        if (shown != nullptr && shown->size() <= RowRead::kept_token_characters) {
          shown->append(characters.substr(0, RowRead::kept_token_characters + 1 - shown->size()));
        }
        return !scanner.failed() ||
               (shown != nullptr && shown->size() <= RowRead::kept_token_characters);
      });
  return scanner.number();
}

// No run of blanks and no word longer than a text line keeps, nor more characters in all.
bool needs_no_cut(std::string_view text) {
  if (text.size() > TextLine::kept_characters) return false;
  std::size_t blanks = 0;
  std::size_t word = 0;
  for (const char c : text) {
    if (is_blank(c)) {
      word = 0;
      if (++blanks > TextLine::longest_blanks) return false;
    } else {
      blanks = 0;
      if (++word > TextLine::longest_word) return false;
    }
  }
  return true;
}

}  // namespace

// Takes the next character of the line from the field stream into `ahead_`; at the line
// end, the line end itself (LF, CR LF, or a CR before the end of the file) is taken with it.
void LineSource::look() {
  Stream& field = streams_.field();
  ahead_ = field.get();
  if (ahead_ == '\r') {
    const int after = field.peek();
    if (after == '\n') field.get();
    if (after == '\n' || after == Stream::end_of_stream) ahead_ = line_end;
  } else if (ahead_ == '\n') {
    ahead_ = line_end;
  }
  if (ahead_ == line_end) streams_.transfer.clear_format();
}

void LineSource::advance() {
  if (ahead_ != line_end) look();
}

void LineSource::skip_blanks() {
  pass_over([](int c) { return !is_blank(c); }, [](std::string_view) { return true; });
}

bool LineSource::take(std::string_view text) {
  for (const char c : text) {
    if (ahead_ != static_cast<unsigned char>(c)) return false;
    look();
  }
  return true;
}

void LineSource::finish_line() {
  if (ahead_ == line_end) return;
  // The rest of the line runs to the next line feed, looked for in the bytes read ahead.
  Stream& field = streams_.field();
  for (;;) {
    const std::string_view bytes = field.buffered();
    if (bytes.empty()) {
      if (field.peek() == Stream::end_of_stream) break;
      continue;
    }
    const std::size_t end = bytes.find('\n');
    if (end != std::string_view::npos) {
      field.skip(end + 1);
      break;
    }
    field.skip(bytes.size());
  }
  ahead_ = line_end;
  streams_.transfer.clear_format();
}

bool LineSource::next() {
  finish_line();
  Stream& field = streams_.field();
  streams_.transfer.begin_text(field.unit(), line_format, Direction::reading);
  if (field.peek() == Stream::end_of_stream) {
    streams_.transfer.clear_format();
    return false;
  }
  ++lines_read_;
  look();
  return true;
}

bool LineSource::next(TextLine& line) {
  line.text.clear();
  if (!next()) return false;
  line.number = lines_read_;
  if (ahead_ == line_end) return true;
  // Most lines end within the bytes already read ahead and need no cut: they are taken
  // whole.
  Stream& field = streams_.field();
  const std::string_view bytes = field.buffered();
  const std::size_t end = bytes.find('\n');
  if (end != std::string_view::npos) {
    std::string_view rest = bytes.substr(0, end);
    if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
    line.text.push_back(static_cast<char>(ahead_));
    line.text.append(rest);
    if (needs_no_cut(line.text)) {
      field.skip(end + 1);
      ahead_ = line_end;
      streams_.transfer.clear_format();
      return true;
    }
    line.text.clear();
  }
  bool in_blanks = false;
  std::size_t run = 0;  // characters so far of the run of blanks or the word
  for (; ahead_ != line_end; look()) {
    const bool blank = is_blank(ahead_);
    if (blank != in_blanks) {
      in_blanks = blank;
      run = 0;
    }
    if (++run > (blank ? TextLine::longest_blanks : TextLine::longest_word)) continue;
    if (line.text.size() == TextLine::kept_characters) {
      finish_line();
      break;
    }
    line.text.push_back(static_cast<char>(ahead_));
  }
  return true;
}

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = text.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(text.find_first_of(" \t", start), text.size());
    words.push_back(text.substr(start, end - start));
    at = end;
  }
  return words;
}

std::optional<std::vector<DecimalNumber>> read_numbers(LineSource& lines, std::size_t count,
                                                       char closing) {
  std::vector<DecimalNumber> numbers;
  DecimalScanner scanner;
  bool after_comma = true;  // a comma before the first value is a null
  for (;;) {
    lines.skip_blanks();
    const int c = lines.peek();
    if (c == LineSource::line_end || c == comment_mark) {
      if (closing != '\0') return std::nullopt;
      break;
    }
    if (closing != '\0' && c == closing) {
      lines.advance();
      lines.skip_blanks();
      if (lines.peek() != LineSource::line_end && lines.peek() != comment_mark) return std::nullopt;
      break;
    }
    if (c == ',') {
      if (after_comma) return std::nullopt;
      after_comma = true;
      lines.advance();
      continue;
    }
    if (numbers.size() == count) return std::nullopt;
    const std::optional<DecimalNumber> number = read_value(lines, scanner, closing);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
    after_comma = false;
  }
  if (numbers.size() != count) return std::nullopt;
  return numbers;
}

std::optional<std::size_t> count_numbers(LineSource& lines) {
  DecimalScanner scanner;
  std::size_t count = 0;
  for (;;) {
    lines.skip_blanks();
    const int c = lines.peek();
    if (c == LineSource::line_end || c == comment_mark) return count;
    if (c == ',') {
      lines.advance();
      continue;
    }
    if (!read_value(lines, scanner, '\0')) return std::nullopt;
    ++count;
  }
}

RowRead RowReader::read(std::span<DecimalNumber> values) {
  RowRead row;
  std::size_t taken = 0;
  bool after_comma = true;  // a comma before the first value is a null
  try {
    for (;;) {
      if (!lines_.next()) {
        row.outcome = taken == 0 ? RowOutcome::end_of_table : RowOutcome::too_few_values;
        return row;
      }
      row.line = lines_.number();
      for (;;) {
        lines_.skip_blanks();
        const int c = lines_.peek();
        if (c == LineSource::line_end || c == comment_mark) break;
        if (taken == 0) row.first_line = row.line;
        if (c == ',') {
          if (after_comma) {
            row.outcome = RowOutcome::null_value;
            return row;
          }
          after_comma = true;
          lines_.advance();
          continue;
        }
        const std::optional<DecimalNumber> number = read_value(lines_, scanner_, '\0', &token_);
        if (!number) {
          row.outcome = RowOutcome::not_a_number;
          row.token_cut = token_.size() > RowRead::kept_token_characters;
          row.token.assign(token_, 0, RowRead::kept_token_characters);
          return row;
        }
        values[taken++] = *number;
        after_comma = false;
        if (taken == values.size()) {
          lines_.finish_line();  // the rest of the line is passed over
          return row;
        }
      }
    }
  } catch (const FatalFailure&) {
    // A fault of the file itself ends the table like any row that does not read. It came
    // within the current line, or, with that line read to its end, before the next.
    row.outcome = RowOutcome::unreadable;
    row.line = lines_.number() + (lines_.peek() == LineSource::line_end ? 1 : 0);
    return row;
  }
}

}  // namespace cavmap
