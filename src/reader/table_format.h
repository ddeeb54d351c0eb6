// Which kind of field table a field file holds, told from its first lines.
#pragma once

#include <optional>

#include "runtime/streams.h"

namespace cavmap {

enum class TableFormat {
  shy,  // numbered header parameters, the column heading, two lines per node
  sf7,  // the solver's SF7 table of a rectangle
  t7,   // the solver's T7 file of a rectangle
};

// The format's name as the record and the check's report write it: "SHY", "SF7" or "T7".
constexpr const char* format_name(TableFormat format) {
  switch (format) {
    case TableFormat::sf7:
      return "SF7";
    case TableFormat::t7:
      return "T7";
    case TableFormat::shy:
      break;
  }
  return "SHY";
}

// A T7 file when its first three lines fit a T7 header, or when they hold numbers alone and
// the lines after them rows of four numbers (a T7 file whose header has a fault); an SF7 table when
// one of its first 1000 lines is the SF7 title and no earlier line is the SHY column heading; an
// SHY table otherwise. Leaves the field stream at its first byte. A field file that cannot be
// repositioned (a pipe) is taken for an SHY table without being looked at.
TableFormat recognise_table_format(Streams& streams);

// The format whose own marks the field file shows: a T7 header (or the rows of a T7 file
// after a header with a fault), or, among its first 1000 lines, the SF7 title or the SHY
// column heading; nothing for a file without any, which recognise_table_format() would take
// for an SHY table all the same. Leaves the field stream at its first byte; a field file
// that cannot be repositioned shows nothing.
std::optional<TableFormat> shown_table_format(Streams& streams);

}  // namespace cavmap
