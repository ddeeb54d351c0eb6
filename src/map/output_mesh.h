// The Cartesian mesh of the map: its origin and steps, the dipole offset asked for, the
// report of the mapped region, and the narrowing of the grid bounds for the interpolation.
#pragma once

#include <cstdint>
#include <optional>

#include "grid/field_grid.h"
#include "grid/parameter_table.h"
#include "console/console.h"
#include "console/given_reply.h"
#include "runtime/streams.h"

namespace cavmap {

// The map is always 39 columns in x, 39 rows in y and 99 planes along z.
inline constexpr std::int32_t map_columns = 39;
inline constexpr std::int32_t map_rows = 39;
inline constexpr std::int32_t map_planes = 99;
inline constexpr std::int32_t map_points = map_columns * map_rows * map_planes;  // 150579

// Lengths in cm, in the coordinates of the field file.
struct OutputMesh {
  float YOFF;   // dipole offset of the field in y, as typed
  float XMIN;   // x of the first column: -XAPER
  float XSTEP;  // spacing of the columns
  float YMIN;   // y of the first row: -XAPER + YOFF
  float YSTEP;  // spacing of the rows, equal to XSTEP
  float ZSTEP;  // spacing of the planes, which start at ZMIN
};

// Completes grid.INDEX with the physical bounds of the map from the header parameters, asks
// for the dipole offset, reports the mesh, the mapped region and the CCELL card entries,
// opens the progress line and narrows LMAX and KMAX to the region the map covers.
//
// Returns nothing, after one console line that says why and before the offset question,
// when the map cannot be built: EMAX is 0 (no on-axis longitudinal field to normalise by),
// or the mapped region needs grid positions outside the grid's capacity. The grid is then
// left with the physical bounds stored and LMAX, KMAX unchanged.
//
// The reply to the offset question is `given_offset` when there is one, shown after the
// question; otherwise it is read from the console, where a reply that is not a real, or the
// end of the console input, is a FatalFailure.
std::optional<OutputMesh> set_up_output_mesh(
    Streams& streams, Console& console, const ParameterTable& table, FieldGrid& grid,
    std::int32_t ISIDE, const std::optional<GivenReply<float>>& given_offset = std::nullopt);

}  // namespace cavmap
