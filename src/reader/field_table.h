// The field file read into the grid, whatever kind of table it holds: its format told from
// its first lines, then its header, the mesh report and the loading of its nodes. Nothing
// after this knows which format it was.
#pragma once

#include "grid/field_grid.h"
#include "grid/parameter_table.h"
#include "session/console.h"
#include "session/streams.h"

namespace cavmap {

// Takes the field stream at its first byte. False when the run must stop; the message that
// says why has been written.
bool read_field_table(Streams& streams, Console& console, ParameterTable& parameters,
                      FieldGrid& grid);

}  // namespace cavmap
