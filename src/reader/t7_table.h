// T7 files: the rectangle table that the solver's SF7 writes for PARMELA and other codes.
// Line 1 holds z min, z max (cm) and the number of z increments, line 2 the frequency (MHz,
// which only the map's record keeps), line 3 r min, r max (cm) and the number of r
// increments; then one row per node, z running fastest: Ez, Er, |E|, H.
#pragma once

#include <optional>

#include "grid/field_grid.h"
#include "grid/parameter_table.h"
#include "reader/reader_facts.h"
#include "reader/rectangle_table.h"
#include "reader/table_description.h"
#include "reader/value_lines.h"
#include "runtime/streams.h"

namespace cavmap {

// What the first three lines of a file make of a T7 header.
struct T7Header {
  std::optional<Rectangle> rectangle;  // when each line holds exactly its values
  int faulty_line = 0;                 // otherwise the first line, 1 to 3, that does not
};

// Reads the first three lines as a T7 header: two numbers and a whole number of increments;
// one number; two numbers and a whole number of increments. Each line holds exactly its
// values, and nothing else but a comment.
T7Header read_t7_header(LineSource& lines);

// A header that marks a T7 file by itself: each line holds its values and each count of
// increments is at least 1.
bool is_t7_header(const T7Header& header);

// A file whose header is no T7 header but that is a T7 file all the same, with a fault in
// its header: its first three lines hold numbers alone, in any count, and the lines after
// them (the first few that hold anything) rows of four numbers. Reads from the first line.
bool looks_like_t7_file(LineSource& lines);

// Reads the file from its first line: header, format line, mesh report, rows, and puts the
// frequency it states into `description`. False, with its message written, when a fault of
// the header or of a row stops it.
bool read_t7_table(Streams& streams, ReaderConsole console, ParameterTable& parameters,
                   FieldGrid& grid, TableDescription& description);

}  // namespace cavmap
