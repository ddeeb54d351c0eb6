// The construction of the map: every point of the Cartesian mesh, plane by plane, written to
// the text map and the binary map.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "grid/field_grid.h"
#include "map/output_mesh.h"
#include "runtime/streams.h"

namespace cavmap {

// Writes the 150579 records that the plane generator makes of the mesh, one text map line
// (stream 45) and then one binary map record (stream 41) per point; columns fastest, then
// rows, then planes. The downstream half (ISIDE -1) visits the planes from 1 to 99, the
// upstream half (ISIDE 1) from 99 down to 1; no other side may reach the loop. Extends the
// open progress line with a token at every tenth plane, before any point of that plane is
// computed. Requires the output mesh to have been reported (the progress line open) and the
// binary map to be open; a text map that is not open is left out.
void build_map(Streams& streams, Console& console, const FieldGrid& grid, const OutputMesh& mesh,
               std::int32_t ISIDE);

}  // namespace cavmap
