// The Cartesian mesh of the map: the region it covers on the grid, its origin and steps for
// the dipole offset given, the report of the mapped region, and the narrowing of the grid
// bounds for the interpolation.
#pragma once

#include <cstdint>
#include <optional>

#include "console/console.h"
#include "grid/field_grid.h"
#include "grid/parameter_table.h"
#include "map_layout/map_size.h"

namespace cavmap {

// Lengths in cm, in the coordinates of the field file.
struct OutputMesh {
  float YOFF;   // dipole offset of the field in y, as typed
  float XMIN;   // x of the first column: -XAPER
  float XSTEP;  // spacing of the columns
  float YMIN;   // y of the first row: -XAPER + YOFF
  float YSTEP;  // spacing of the rows, equal to XSTEP
  float ZSTEP;  // spacing of the planes, which start at ZMIN
};

// The last grid lines that the map reaches, radial and longitudinal.
struct MappedRegion {
  std::int32_t LMAX;
  std::int32_t KMAX;
};

// Completes grid.INDEX with the physical bounds of the map from the header parameters
// (RMIN, XAPER, ZMIN, ZMAX) and finds the grid lines that the map reaches.
//
// Returns nothing, after one console line that says why, when the map cannot be built: EMAX
// is 0 (no on-axis longitudinal field to normalise by), or the mapped region needs grid
// positions outside the grid's capacity. The driver asks for the dipole offset only after
// this has passed, so a map that cannot be built costs the user no answer.
std::optional<MappedRegion> check_mapped_region(Console& console, const ParameterTable& table,
                                                FieldGrid& grid);

// Lays out the mesh for the dipole offset YOFF, reports the mesh, the mapped region and the
// CCELL card entries, opens the progress line and narrows LMAX and KMAX to the region.
OutputMesh set_up_output_mesh(Console& console, FieldGrid& grid, const MappedRegion& region,
                              float YOFF, std::int32_t ISIDE);

}  // namespace cavmap
