// The field file read into the grid, whatever kind of table it holds: its format told from
// its first lines, then its header, the mesh report and the loading of its nodes. Nothing
// after this but the map's record knows which format it was.
#pragma once

#include <optional>

#include "grid/field_grid.h"
#include "grid/parameter_table.h"
#include "reader/reader_facts.h"
#include "reader/table_description.h"
#include "runtime/streams.h"

namespace cavmap {

// Takes the field stream at its first byte. Returns what the map's record tells of the table,
// or nothing when the run must stop; the message that says why has then been written. The
// warnings and the refusal also reach the console's sink as values.
std::optional<TableDescription> read_field_table(Streams& streams, ReaderConsole console,
                                                 ParameterTable& parameters, FieldGrid& grid);

}  // namespace cavmap
