#include "reader/table_format.h"

#include <cstdint>

#include "reader/sf7_table.h"
#include "reader/shy_header.h"
#include "reader/t7_table.h"
#include "reader/value_lines.h"

namespace cavmap {
namespace {

constexpr int title_line_limit = 1000;

// A T7 header, or a header with a fault before the rows of a T7 file.
bool is_t7_file(Streams& streams) {
  Stream& field = streams.field();
  const std::int64_t start = field.position();
  {
    LineSource lines(streams);
    if (is_t7_header(read_t7_header(lines))) return true;
  }
  field.seek(start);
  LineSource lines(streams);
  return looks_like_t7_file(lines);
}

// The first of the SHY column heading and the SF7 title among the first lines, if either.
std::optional<TableFormat> first_heading(Streams& streams) {
  LineSource lines(streams);
  TextLine line;
  for (int count = 0; count < title_line_limit && lines.next(line); ++count) {
    if (is_column_heading(line.text)) return TableFormat::shy;
    if (is_sf7_title(line.text)) return TableFormat::sf7;
  }
  return std::nullopt;
}

bool holds_sf7_title(Streams& streams) {
  return first_heading(streams) == TableFormat::sf7;
}

}  // namespace

TableFormat recognise_table_format(Streams& streams) {
  Stream& field = streams.field();
  if (!field.repositionable()) return TableFormat::shy;
  const std::int64_t start = field.position();
  TableFormat format = TableFormat::shy;
  if (is_t7_file(streams)) {
    format = TableFormat::t7;
  } else {
    field.seek(start);
    if (holds_sf7_title(streams)) format = TableFormat::sf7;
  }
  field.seek(start);
  // The looks may have stopped within a line: no transfer is in progress any longer.
  streams.transfer.clear_format();
  return format;
}

std::optional<TableFormat> shown_table_format(Streams& streams) {
  Stream& field = streams.field();
  if (!field.repositionable()) return std::nullopt;
  const std::int64_t start = field.position();
  std::optional<TableFormat> format;
  if (is_t7_file(streams)) {
    format = TableFormat::t7;
  } else {
    field.seek(start);
    format = first_heading(streams);
  }
  field.seek(start);
  streams.transfer.clear_format();
  return format;
}

}  // namespace cavmap
