// What the user is told about the mesh of the field table before it is loaded: a warning
// when it exceeds the grid's capacity, its dimensions, and a warning when it is too coarse
// for the Cartesian map.
#pragma once

#include "grid/field_grid.h"
#include "reader/reader_facts.h"

namespace cavmap {

// Warns when the mesh has more radial or more longitudinal nodes than the grid's capacity,
// which happens only where the grid could not grow to the mesh. The run goes on: nodes
// beyond the capacity are never stored.
void check_capacity(ReaderConsole console, const FieldGrid& grid);

// The mesh dimensions from the index and physical bounds, then a warning for each direction
// in which the mesh has fewer nodes than half the map's points.
void report_mesh(ReaderConsole console, const Index& index);

}  // namespace cavmap
