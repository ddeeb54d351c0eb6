#include "runtime/scratch_conversion.h"

#include "runtime/fatal_failure.h"

namespace cavmap {
namespace {

constexpr std::string_view line_format = "(A)";
constexpr std::string_view integer_format = "(I3)";
constexpr int field_width = 3;

}  // namespace

void write_scratch_line(Stream& stream, TransferState& transfer, std::string_view text) {
  transfer.begin_text(stream.unit(), line_format, Direction::writing);
  stream.write(text);
  stream.write("\n");
  transfer.clear_format();
}

std::int32_t read_three_column_integer(Stream& stream, TransferState& transfer) {
  transfer.begin_text(stream.unit(), integer_format, Direction::reading);
  if (stream.end_flag()) throw FatalFailure("read start", "end of file", stream.unit());

  bool negative = false;
  bool sign_allowed = true;  // only before the first digit, and only once
  bool bad = false;
  bool line_ended = false;
  std::int32_t value = 0;
  for (int position = 0; position < field_width; ++position) {
    const int c = stream.peek();
    if (c == Stream::end_of_stream) {
      stream.set_end_flag();
      throw FatalFailure("fmt", "end of file", stream.unit());
    }
    stream.get();
    if (c == '\n') {
      line_ended = true;
      break;
    }
    if (bad || c == ' ') continue;  // after a bad character the field is only passed over
    if (c == ',') break;
    if (sign_allowed && (c == '+' || c == '-')) {
      negative = c == '-';
      sign_allowed = false;
    } else if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      sign_allowed = false;
    } else {
      bad = true;
    }
  }
  if (bad) throw FatalFailure("fmt", "read unexpected character", stream.unit());

  // The rest of the line, with its line end. A last line without one sets the end flag.
  while (!line_ended) {
    const int c = stream.get();
    if (c == Stream::end_of_stream) {
      stream.set_end_flag();
      break;
    }
    line_ended = c == '\n';
  }
  transfer.clear_format();
  return negative ? -value : value;
}

}  // namespace cavmap
