#include "reader/value_lines.h"

#include <string_view>

#include "session/fatal_failure.h"

namespace cavmap {
namespace {

constexpr std::string_view line_format = "(A)";
constexpr char comment_mark = '/';

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

struct Token {
  bool comma = false;
  std::string_view text;  // the value, for a token that is not a comma
};

// The values and commas of a line, up to a comment. A line cut short loses the value that
// runs over the cut, so that no number is taken with digits missing.
struct LineTokens {
  std::vector<Token> tokens;
  bool incomplete = false;  // cut short before its end and before any comment
};

LineTokens tokens_of(const TextLine& line) {
  LineTokens result;
  const std::string_view text = line.text;
  std::size_t at = 0;
  bool comment = false;
  while (at < text.size()) {
    const char c = text[at];
    if (c == comment_mark) {
      comment = true;
      break;
    }
    if (is_blank(c)) {
      ++at;
    } else if (c == ',') {
      result.tokens.push_back({true, {}});
      ++at;
    } else {
      const std::size_t start = at;
      while (at < text.size() && !is_blank(text[at]) && text[at] != ',' &&
             text[at] != comment_mark) {
        ++at;
      }
      result.tokens.push_back({false, text.substr(start, at - start)});
    }
  }
  if (line.cut && !comment) {
    result.incomplete = true;
    if (!text.empty() && !is_blank(text.back()) && text.back() != ',' && !result.tokens.empty()) {
      result.tokens.pop_back();
    }
  }
  return result;
}

}  // namespace

bool LineSource::next(TextLine& line) {
  Stream& field = streams_.field();
  streams_.transfer.begin_text(field.unit(), line_format, Direction::reading);
  line.text.clear();
  line.cut = false;
  int c = field.get();
  if (c == Stream::end_of_stream) {
    streams_.transfer.clear_format();
    return false;
  }
  for (; c != '\n' && c != Stream::end_of_stream; c = field.get()) {
    if (line.text.size() < kept_characters) {
      line.text.push_back(static_cast<char>(c));
    } else {
      line.cut = true;
    }
  }
  if (!line.cut && !line.text.empty() && line.text.back() == '\r') line.text.pop_back();
  line.number = ++lines_read_;
  streams_.transfer.clear_format();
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

std::optional<std::vector<DecimalNumber>> numbers_of(std::string_view text) {
  TextLine line;
  line.text = text;
  std::vector<DecimalNumber> numbers;
  bool after_comma = true;  // a comma before the first value is a null
  for (const Token& token : tokens_of(line).tokens) {
    if (token.comma) {
      if (after_comma) return std::nullopt;
      after_comma = true;
      continue;
    }
    std::optional<DecimalNumber> number = DecimalNumber::parse(token.text);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
    after_comma = false;
  }
  return numbers;
}

RowRead RowReader::read(std::span<DecimalNumber> values) {
  RowRead row;
  std::size_t taken = 0;
  bool after_comma = true;  // a comma before the first value is a null
  for (;;) {
    try {
      if (!lines_.next(line_)) {
        row.outcome = taken == 0 ? RowOutcome::end_of_table : RowOutcome::too_few_values;
        return row;
      }
    } catch (const FatalFailure&) {
      // A fault of the file itself ends the table like any row that does not read.
      row.outcome = RowOutcome::unreadable;
      row.line = lines_.lines_read() + 1;
      return row;
    }
    row.line = line_.number;
    const LineTokens line = tokens_of(line_);
    if (taken == 0 && line.tokens.empty() && !line.incomplete) continue;
    if (taken == 0) row.first_line = line_.number;
    for (const Token& token : line.tokens) {
      if (token.comma) {
        if (after_comma) {
          row.outcome = RowOutcome::null_value;
          return row;
        }
        after_comma = true;
        continue;
      }
      std::optional<DecimalNumber> number = DecimalNumber::parse(token.text);
      if (!number) {
        row.outcome = RowOutcome::not_a_number;
        row.token = token.text;
        return row;
      }
      values[taken++] = *number;
      after_comma = false;
      if (taken == values.size()) return row;  // the rest of the line is passed over
    }
    if (line.incomplete) {
      row.outcome = RowOutcome::line_too_long;
      return row;
    }
  }
}

}  // namespace cavmap
