// The header of an SHY table: its numbered parameters, the grid index bounds they give, and
// the three lines after the column heading.
#pragma once

#include <string_view>

#include "grid/field_grid.h"
#include "grid/parameter_table.h"
#include "reader/reader_facts.h"
#include "runtime/streams.h"

namespace cavmap {

// Whether a line of the field file is the column heading that ends the header.
bool is_column_heading(std::string_view line);

// Reads the header from the first line of the field stream, at most 1000 lines, up to and
// including the column heading, and stores the value of every numbered parameter line into
// the table. Without a value for each of the parameters 42 to 45 and 54 to 57 the file
// cannot be placed on the grid: the first one missing is named on the console and the
// result is false. Otherwise KMIN, KMAX, LMIN, LMAX are set from PARAM(42) to PARAM(45), ZMIN,
// ZMAX, RMIN, RMAX from PARAM(54) to PARAM(57), and the grid is fitted to the bounds.
bool scan_header(Streams& streams, ReaderConsole console, ParameterTable& parameters,
                 FieldGrid& grid);

// Passes over the three lines after the column heading, to the first node record.
void skip_heading(Streams& streams);

}  // namespace cavmap
