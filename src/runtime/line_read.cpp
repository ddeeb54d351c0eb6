#include "runtime/line_read.h"

#include <string_view>

#include "runtime/fatal_failure.h"

namespace cavmap {
namespace {

constexpr std::string_view line_format = "(A)";
constexpr const char* end_reason = "end of file";
// No path the system can open is this long, so cutting a longer line can never make it
// name another file; the cut only bounds what a stray input costs.
constexpr std::size_t longest_whole_line = 4096;

enum class LineEnd {
  line_end,       // the line and its line end were taken
  end_of_stream,  // the stream ended before the field was full
  unterminated,   // the field is full, but the stream ended before the line end
  already_ended,  // the end flag was set when the read began
};

LineEnd fill_field(Stream& stream, std::string& field) {
  if (stream.end_flag()) return LineEnd::already_ended;
  std::size_t filled = 0;
  for (; filled < field.size(); ++filled) {
    const int c = stream.get();
    if (c == '\n') break;
    if (c == Stream::end_of_stream) {
      stream.set_end_flag();
      return LineEnd::end_of_stream;
    }
    field[filled] = static_cast<char>(c);
  }
  if (filled < field.size()) {
    field.replace(filled, field.size() - filled, field.size() - filled, ' ');
    return LineEnd::line_end;
  }
  // A longer line is cut at the field's width: its rest is passed over.
  for (;;) {
    const int c = stream.get();
    if (c == '\n') return LineEnd::line_end;
    if (c == Stream::end_of_stream) {
      stream.set_end_flag();
      return LineEnd::unterminated;
    }
  }
}

}  // namespace

ReadResult read_line(Stream& stream, TransferState& transfer, std::string& field) {
  transfer.begin_text(stream.unit(), line_format, Direction::reading);
  const LineEnd end = fill_field(stream, field);
  transfer.clear_format();
  switch (end) {
    case LineEnd::line_end:
      return {};
    case LineEnd::already_ended:
      return {ReadOutcome::end_of_input, "read start", end_reason};
    case LineEnd::end_of_stream:
    case LineEnd::unterminated:
      return {ReadOutcome::end_of_input, "fmt", end_reason};
  }
  return {};
}

std::string read_line_or_fail(Stream& stream, TransferState& transfer, std::size_t width) {
  std::string field(width, ' ');
  transfer.begin_text(stream.unit(), line_format, Direction::reading);
  switch (fill_field(stream, field)) {
    case LineEnd::line_end:
    case LineEnd::unterminated:  // the field was filled; the end waits for the next read
      break;
    case LineEnd::already_ended:
      throw FatalFailure("read start", end_reason, stream.unit());
    case LineEnd::end_of_stream:
      throw FatalFailure("fmt", end_reason, stream.unit());
  }
  transfer.clear_format();
  return field;
}

std::string read_whole_line_or_fail(Stream& stream, TransferState& transfer, std::size_t width) {
  transfer.begin_text(stream.unit(), line_format, Direction::reading);
  if (stream.end_flag()) throw FatalFailure("read start", end_reason, stream.unit());
  std::string line;
  for (;;) {
    const int c = stream.get();
    if (c == '\n') break;
    if (c == Stream::end_of_stream) {
      stream.set_end_flag();
      // As with a field of `width`: a full field keeps its unterminated line.
      if (line.size() < width) throw FatalFailure("fmt", end_reason, stream.unit());
      break;
    }
    if (line.size() < longest_whole_line) line.push_back(static_cast<char>(c));
  }
  if (line.size() < width) line.append(width - line.size(), ' ');
  transfer.clear_format();
  return line;
}

}  // namespace cavmap
