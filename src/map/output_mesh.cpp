#include "map/output_mesh.h"

#include <algorithm>
#include <string>

#include "map_layout/map_size.h"
#include "runtime/truncate.h"

namespace cavmap {
namespace {

constexpr float aperture_fraction = 0.95f;
// A grid line less than a tenth of a spacing beyond the edge of the region still bounds it.
constexpr float line_tolerance = 0.1f;
constexpr float column_steps = static_cast<float>(map_columns - 1);  // 38
constexpr float plane_steps = static_cast<float>(map_planes - 1);    // 98

constexpr const char* no_reference_field =
    "No on-axis longitudinal field was found: the map cannot be normalised.";
constexpr const char* first_node_below_one =
    "The mesh numbers its first nodes below 1, which the grid cannot hold.";
constexpr const char* region_far_beyond_grid =
    "The mapped region lies far beyond the grid: check the mesh spacings.";
constexpr const char* region_beyond_grid = "Map exceeds the grid: rebuild with ";
// A region that needs more grid lines than this comes from a spacing far too small (or
// zero) for its mesh, not from a mesh that a larger build could hold.
constexpr std::int32_t largest_buildable_capacity = 999999;

void store_physical_bounds(const ParameterTable& table, Index& index) {
  index.RMIN = table.PARAM(56);
  index.XAPER = table.PARAM(57) * aperture_fraction;
  index.ZMIN = table.PARAM(54);
  index.ZMAX = table.PARAM(55);
}

// The last grid line that lies no farther than `edge` plus a tenth of a spacing. The sum is
// formed in 64 bits and held within the 32-bit range: a cell count that saturated (a tiny
// or zero spacing) plus the first line must not wrap around to a small index.
std::int32_t last_line_within(float edge, float origin, float spacing, std::int32_t first) {
  const float offset = edge - origin;
  const float lines = offset / spacing;
  const float with_tolerance = lines + line_tolerance;
  return saturated_int32(std::int64_t{INT(with_tolerance)} + first);
}

MappedRegion mapped_region(const Index& index) {
  return {last_line_within(index.XAPER, index.RMIN, index.DR, index.LMIN),
          last_line_within(index.ZMAX, index.ZMIN, index.DZ, index.KMIN)};
}

// Why the map cannot be built on this grid, or an empty text when it can. The interpolation
// reads the nodes from the first grid lines to the last ones of the mapped region, so all of
// them must be places of the grid. The grid has grown to the mesh unless the mesh is beyond
// its limit, so a region beyond it needs a build whose least capacity holds the region.
std::string region_fault(const FieldGrid& grid, const MappedRegion& region) {
  const Index& index = grid.INDEX;
  if (index.LMIN < 1 || index.KMIN < 1) return first_node_below_one;
  const std::int32_t radial_need = std::max(index.LMIN, region.LMAX);
  const std::int32_t longitudinal_need = std::max(index.KMIN, region.KMAX);
  const std::int32_t radial_capacity = grid.radial_capacity();
  const std::int32_t longitudinal_capacity = grid.longitudinal_capacity();
  if (radial_need <= radial_capacity && longitudinal_need <= longitudinal_capacity) return {};
  if (radial_need > largest_buildable_capacity || longitudinal_need > largest_buildable_capacity) {
    return region_far_beyond_grid;
  }
  return region_beyond_grid +
         ("-DCAVMAP_NRMP=" + std::to_string(std::max(radial_capacity, radial_need))) +
         (" -DCAVMAP_NZMP=" + std::to_string(std::max(longitudinal_capacity, longitudinal_need)));
}

OutputMesh lay_out(const Index& index, float YOFF) {
  OutputMesh mesh{};
  mesh.YOFF = YOFF;
  mesh.XMIN = -index.XAPER;
  const float width = index.XAPER + index.XAPER;
  mesh.XSTEP = width / column_steps;
  mesh.YMIN = (-index.XAPER) + YOFF;
  mesh.YSTEP = width / column_steps;
  const float length = index.ZMAX - index.ZMIN;
  mesh.ZSTEP = length / plane_steps;
  return mesh;
}

void report(Console& console, const Index& index, const OutputMesh& mesh, std::int32_t ISIDE) {
  const float length = index.ZMAX - index.ZMIN;
  console.line({" "});
  console.line({"PARMELA mesh: ", map_columns, " x ", map_rows, " x ", map_planes});
  console.line({"Total points: ", map_points});
  console.line({" "});
  console.line({"Mapped field region: (In PARMELA coordinates)"});
  console.line({"Xmin= ", mesh.XMIN, " Xmax= ", index.XAPER, " Xstep= ", mesh.XSTEP});
  // The offset moves the rows, but the maximum shown is the half-width all the same.
  console.line({"Ymin= ", mesh.YMIN, " Ymax= ", index.XAPER, " Ystep= ", mesh.YSTEP});
  console.line({"Zmin= ", 0.0f, " Zmax= ", length, " Zstep= ", mesh.ZSTEP});
  console.line({" "});
  console.line({"Make sure CCELL card entries are: "});
  console.line({"XAPER = ", index.XAPER});
  console.line({"YAPER = ", index.XAPER});
  console.line({"SYM   = ", ISIDE});
  console.line({" "});
  console.line({"Beginning interpolation of data, and construction"});
  console.line({"of field map files... "});
  console.line({" "});
}

}  // namespace

std::optional<MappedRegion> check_mapped_region(Console& console, const ParameterTable& table,
                                                FieldGrid& grid) {
  Index& index = grid.INDEX;
  store_physical_bounds(table, index);
  if (grid.EMAX == 0.0f) {
    console.line({no_reference_field});
    return std::nullopt;
  }
  const MappedRegion region = mapped_region(index);
  if (const std::string fault = region_fault(grid, region); !fault.empty()) {
    console.line({fault});
    return std::nullopt;
  }
  return region;
}

OutputMesh set_up_output_mesh(Console& console, FieldGrid& grid, const MappedRegion& region,
                              float YOFF, std::int32_t ISIDE) {
  Index& index = grid.INDEX;
  const OutputMesh mesh = lay_out(index, YOFF);
  report(console, index, mesh, ISIDE);
  console.progress_header("Percent completed/to go: ");

  index.LMAX = region.LMAX;
  index.KMAX = region.KMAX;
  return mesh;
}

}  // namespace cavmap
