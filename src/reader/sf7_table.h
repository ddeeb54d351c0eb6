// SF7 tables: the fields that the solver's SF7 writes for a rectangle of the (z, r) plane
// (its OUTSF7.TXT). After a banner of free text, the line "Electromagnetic fields for a
// rectangular area with corners at:", the corner lines, the increments line, perhaps lines
// about the normalisation, the column heading Z R Ez Er |E| H and its units line; then one
// row of six values per node, z running fastest; then text that is not read.
#pragma once

#include <string_view>

#include "grid/field_grid.h"
#include "grid/parameter_table.h"
#include "reader/reader_facts.h"
#include "reader/table_description.h"
#include "runtime/streams.h"

namespace cavmap {

// The line that marks an SF7 table, with blanks at either end.
bool is_sf7_title(std::string_view line);

// Reads the table from the first line of the field file: the header up to and including
// the units line, then the rows, the format line, mesh report and loading messages on the
// way, and puts the unit its lengths are labelled in into `description`. False, with its
// message written, when a fault of the header or of a row stops it.
bool read_sf7_table(Streams& streams, ReaderConsole console, ParameterTable& parameters,
                    FieldGrid& grid, TableDescription& description);

}  // namespace cavmap
