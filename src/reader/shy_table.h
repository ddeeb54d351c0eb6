// The SHY table: numbered header parameters, the column heading, then two lines per node,
// whose records go into the field grid at the positions that their coordinates give.
#pragma once

#include <cstdint>

#include "grid/field_grid.h"
#include "grid/parameter_table.h"
#include "reader/reader_facts.h"
#include "reader/table_description.h"
#include "runtime/streams.h"

namespace cavmap {

// Reads an SHY table from the field stream's first line: the header, the capacity check,
// the heading, the mesh report and the loading of its records. False when the run must
// stop; the message that says why has then been written.
bool read_shy_table(Streams& streams, ReaderConsole console, ParameterTable& parameters,
                    FieldGrid& grid, TableDescription& description);

enum class LoadOutcome {
  done,        // the table is in the grid; EMAX holds the on-axis EZ of largest magnitude
  bad_record,  // a record did not read; its message is written and the run stops
  no_spacing,  // no two records differ in z, or none differ in r; message written, run stops
};

// Takes the field stream at the first node record. A spacing pass over the first records
// finds DZ and DR; the stream then returns to the first record and the load pass stores
// every record's ER, EZ and HPHI at its grid position (from ZMIN and RMIN), until the end of the
// file or until twice as many records as the mesh has nodes have been read. When done, the count of
// the nodes that no record reached goes to `missing_nodes`, if given.
LoadOutcome load_field_table(Streams& streams, ReaderConsole console, FieldGrid& grid,
                             std::int64_t* missing_nodes = nullptr);

}  // namespace cavmap
