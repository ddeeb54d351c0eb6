// T7 files: the rectangle table that the solver's SF7 writes for PARMELA and other codes.
// Line 1 holds z min, z max (cm) and the number of z increments, line 2 the frequency (MHz,
// which only the map's record keeps), line 3 r min, r max (cm) and the number of r
// increments; then one row per node, z running fastest: Ez, Er, |E|, H.
#pragma once

#include <optional>

#include "grid/field_grid.h"
#include "grid/parameter_table.h"
#include "reader/rectangle_table.h"
#include "reader/table_description.h"
#include "reader/value_lines.h"
#include "session/console.h"
#include "session/streams.h"

namespace cavmap {

// The header that the first three lines give, when each holds exactly its values (two
// numbers and a whole number of at least 1; one number; two numbers and a whole number of
// at least 1); nullopt when they are no T7 header.
std::optional<Rectangle> read_t7_header(LineSource& lines);

// Reads the file from its first line: header, format line, mesh report, rows, and puts the
// frequency it states into `description`. False, with its message written, when a fault of
// the header or of a row stops it.
bool read_t7_table(Streams& streams, Console& console, ParameterTable& parameters, FieldGrid& grid,
                   TableDescription& description);

}  // namespace cavmap
