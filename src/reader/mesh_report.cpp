/*
 * Tells the user how the table's mesh compares with the grid's capacity and with the resolution of
 * the map. Node counts come from the index bounds and extents from the physical bounds, and both
 * checks only write to the console: neither the grid nor the index is changed.
 */
#include "reader/mesh_report.h"

#include <cstdint>

#include "map_layout/map_size.h"
#include "reader/node_count.h"
#include "runtime/truncate.h"

namespace cavmap {
namespace {

constexpr const char* blank = " ";
constexpr const char* mesh_heading = "Mesh dimensions: ";
constexpr const char* logical_size = "Logical Nr x Nz : ";
constexpr const char* physical_size = "Physical r x z  : ";
constexpr const char* times = " x ";
constexpr const char* total_points = "Total mesh points: ";

// A mesh with fewer nodes than half the map's points across (39 columns) or along (99
// planes) is too coarse for it. The suggested mesh size spreads the extent over the map's
// 38 and 98 steps.
constexpr float half_map_points_across = static_cast<float>(map_columns) / 2.0f;  // 19.5
// The halves are fractions, so no node count can equal them: 19 nodes across or 49 along bring a
// warning, 20 or 50 do not.
constexpr float half_map_points_along = static_cast<float>(map_planes) / 2.0f;    // 49.5
constexpr float map_steps_across = static_cast<float>(map_columns - 1);            // 38
constexpr float map_steps_along = static_cast<float>(map_planes - 1);              // 98

// The product is formed in 64 bits, where two 32-bit counts cannot overflow, and then held to the
// 32-bit range: 100000 by 100000 is shown as 2147483647.
std::int32_t total_mesh_points(std::int32_t radial, std::int32_t longitudinal) {
  return saturated_int32(std::int64_t{radial} * longitudinal);
}

}  // namespace

// A mesh that exactly fills the capacity brings no warning, and each direction is judged by
// itself, so both warnings may appear.
void check_capacity(ReaderConsole console, const FieldGrid& grid) {
  if (radial_nodes(grid.INDEX) > grid.radial_capacity()) {
    console.warn({ReaderWarning::radial_capacity_exceeded});
  }
  if (longitudinal_nodes(grid.INDEX) > grid.longitudinal_capacity()) {
    console.warn({ReaderWarning::longitudinal_capacity_exceeded});
  }
}

void report_mesh(ReaderConsole console, const Index& index) {
  const std::int32_t radial = radial_nodes(index);
  const std::int32_t longitudinal = longitudinal_nodes(index);
  const float radial_extent = index.RMAX - index.RMIN;
  const float longitudinal_extent = index.ZMAX - index.ZMIN;

  console.line({blank});
  console.line({mesh_heading});
  console.line({logical_size, radial, times, longitudinal});
  console.line({physical_size, radial_extent, times, longitudinal_extent});
  console.line({total_points, total_mesh_points(radial, longitudinal)});
  console.line({blank});

  if (static_cast<float>(radial) < half_map_points_across) {
    // The suggestion depends on the extent alone, not on the present node count: an extent of 19
    // gives 19 / 38 = 0.5.
    const float suggested = radial_extent / map_steps_across;
    console.warn({ReaderWarning::radial_too_coarse, suggested});
  }
  if (static_cast<float>(longitudinal) < half_map_points_along) {
    const float suggested = longitudinal_extent / map_steps_along;
    console.warn({ReaderWarning::longitudinal_too_coarse, suggested});
  }
}

}  // namespace cavmap
