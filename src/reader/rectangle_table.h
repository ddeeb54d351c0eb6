// Tables on a rectangle of the (z, r) plane, as today's field solver writes them (SF7
// tables and T7 files): a header that gives the corners and the number of increments along
// each side, then one row per node, z running fastest. The header takes the place of the
// numbered parameters and the rows are placed by their order, so that everything after the
// loading runs as for any other table.
#pragma once

#include <cstdint>
#include <optional>

#include "grid/field_grid.h"
#include "grid/parameter_table.h"
#include "reader/decimal_number.h"
#include "reader/reader_facts.h"
#include "reader/value_lines.h"

namespace cavmap {

// What the header states, the lengths as written in the file's own unit.
struct Rectangle {
  DecimalNumber z_min;
  DecimalNumber r_min;
  DecimalNumber z_max;
  DecimalNumber r_max;
  std::int64_t z_increments = 0;
  std::int64_t r_increments = 0;
  bool millimetres = false;                // lengths in mm, else in cm
  std::optional<DecimalNumber> frequency;  // MHz, when the header states one
};

// How a format lays out its rows and how its messages name it.
struct RowLayout {
  const char* table_name;  // "SF7 table", "T7 file"
  const char* format_line;
  int values;  // per row
  int ez;      // columns of Ez, Er and H, counted from 0
  int er;
  int h;
  bool coordinates;  // Z and R in the first two columns, checked against the node's lines
};

// The header faults that both formats share: an increment count below 1, more nodes than a
// row number can count, a corner beyond single precision, a side of zero length. Writes the
// message and returns false.
bool check_rectangle(ReaderConsole console, const Rectangle& rectangle, const RowLayout& layout);

// With the header checked: the format line, the grid and parameters the header gives, the
// capacity check and the mesh report, then the rows from where `lines` stands. False when
// a row stopped the run (its message written).
bool read_rectangle_table(LineSource& lines, ReaderConsole console, const Rectangle& rectangle,
                          const RowLayout& layout, ParameterTable& parameters, FieldGrid& grid);

}  // namespace cavmap
