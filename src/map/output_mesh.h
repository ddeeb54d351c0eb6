// The Cartesian mesh of the map: the region it covers on the grid, its origin and steps for
// the dipole offset given, the report of the mapped region, and the grid bounds that the
// interpolation is narrowed to. The grid itself stays as the reader filled it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "console/console.h"
#include "grid/field_grid.h"
#include "map_layout/map_size.h"

namespace cavmap {

// Lengths in cm, in the coordinates of the field file.
struct OutputMesh {
  float YOFF;   // dipole offset of the field in y, as typed
  float XAPER;  // transverse half-width of the map: 0.95 of the table's r maximum
  float XMIN;   // x of the first column: -XAPER
  float XSTEP;  // spacing of the columns
  float YMIN;   // y of the first row: -XAPER + YOFF
  float YSTEP;  // spacing of the rows, equal to XSTEP
  float ZMIN;   // z of the first plane: the table's z minimum
  float ZSTEP;  // spacing of the planes
  // The grid's INDEX with LMAX and KMAX narrowed to the last grid lines that the map
  // reaches: the bounds that the interpolation clamps its cells to.
  Index bounds;
};

// The last grid lines that the map reaches, radial and longitudinal.
struct MappedRegion {
  std::int32_t LMAX;
  std::int32_t KMAX;
};

// Why the map cannot be built on a grid.
enum class MeshRefusal {
  no_reference_field,      // EMAX is 0: no on-axis longitudinal field to normalise by
  first_node_below_one,    // the mesh numbers its first nodes below 1
  region_far_beyond_grid,  // the region needs more grid lines than any build could hold
  region_beyond_grid,      // the region needs a build of a larger least capacity
};
struct MeshFault {
  MeshRefusal refusal = MeshRefusal::no_reference_field;
  // region_beyond_grid: the least capacity, radial and longitudinal, that holds the region.
  std::int32_t radial_capacity = 0;
  std::int32_t longitudinal_capacity = 0;
};
// The one console line that says why.
std::string mesh_fault_text(const MeshFault& fault);

// The grid lines that the map reaches, or why the map cannot be built: EMAX is 0, or the
// mapped region needs grid positions outside the grid's capacity. The driver asks for the
// dipole offset only after this has passed, so a map that cannot be built costs the user no
// answer.
struct RegionCheck {
  std::optional<MappedRegion> region;
  MeshFault fault;  // when there is no region
};
RegionCheck check_mapped_region(const FieldGrid& grid);

// The mesh for the dipole offset YOFF on the grid's region.
OutputMesh lay_out_output_mesh(const FieldGrid& grid, const MappedRegion& region, float YOFF);

// Reports the mesh, the mapped region and the CCELL card entries, and opens the progress
// line.
void report_output_mesh(Console& console, const OutputMesh& mesh, std::int32_t ISIDE);

}  // namespace cavmap
