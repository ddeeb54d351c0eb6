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

// The last grid line that lies no farther than `edge` plus a tenth of a spacing. The sum is
// formed in 64 bits and held within the 32-bit range: a cell count that saturated (a tiny
// or zero spacing) plus the first line must not wrap around to a small index.
std::int32_t last_line_within(float edge, float origin, float spacing, std::int32_t first) {
  const float offset = edge - origin;
  const float lines = offset / spacing;
  const float with_tolerance = lines + line_tolerance;
  return saturated_int32(std::int64_t{INT(with_tolerance)} + first);
}

float aperture(const Index& index) {
  return index.RMAX * aperture_fraction;
}

MappedRegion mapped_region(const Index& index) {
  return {last_line_within(aperture(index), index.RMIN, index.DR, index.LMIN),
          last_line_within(index.ZMAX, index.ZMIN, index.DZ, index.KMIN)};
}

// Why the map cannot be built on this grid, if it cannot. The interpolation reads the nodes
// from the first grid lines to the last ones of the mapped region, so all of them must be
// places of the grid. The grid has grown to the mesh unless the mesh is beyond its limit, so
// a region beyond it needs a build whose least capacity holds the region.
std::optional<MeshFault> region_fault(const FieldGrid& grid, const MappedRegion& region) {
  const Index& index = grid.INDEX;
  if (index.LMIN < 1 || index.KMIN < 1) return MeshFault{MeshRefusal::first_node_below_one};
  const std::int32_t radial_need = std::max(index.LMIN, region.LMAX);
  const std::int32_t longitudinal_need = std::max(index.KMIN, region.KMAX);
  const std::int32_t radial_capacity = grid.radial_capacity();
  const std::int32_t longitudinal_capacity = grid.longitudinal_capacity();
  if (radial_need <= radial_capacity && longitudinal_need <= longitudinal_capacity) {
    return std::nullopt;
  }
  if (radial_need > largest_buildable_capacity || longitudinal_need > largest_buildable_capacity) {
    return MeshFault{MeshRefusal::region_far_beyond_grid};
  }
  return MeshFault{MeshRefusal::region_beyond_grid, std::max(radial_capacity, radial_need),
                   std::max(longitudinal_capacity, longitudinal_need)};
}

}  // namespace

std::string mesh_fault_text(const MeshFault& fault) {
  switch (fault.refusal) {
    case MeshRefusal::no_reference_field:
      return no_reference_field;
    case MeshRefusal::first_node_below_one:
      return first_node_below_one;
    case MeshRefusal::region_far_beyond_grid:
      return region_far_beyond_grid;
    case MeshRefusal::region_beyond_grid:
      break;
  }
  return region_beyond_grid + ("-DCAVMAP_NRMP=" + std::to_string(fault.radial_capacity)) +
         (" -DCAVMAP_NZMP=" + std::to_string(fault.longitudinal_capacity));
}

RegionCheck check_mapped_region(const FieldGrid& grid) {
  RegionCheck check;
  if (grid.EMAX == 0.0f) {
    check.fault = {MeshRefusal::no_reference_field};
    return check;
  }
  const MappedRegion region = mapped_region(grid.INDEX);
  if (const std::optional<MeshFault> fault = region_fault(grid, region)) {
    check.fault = *fault;
    return check;
  }
  check.region = region;
  return check;
}

OutputMesh lay_out_output_mesh(const FieldGrid& grid, const MappedRegion& region, float YOFF) {
  const Index& index = grid.INDEX;
  OutputMesh mesh{};
  mesh.YOFF = YOFF;
  mesh.XAPER = aperture(index);
  mesh.XMIN = -mesh.XAPER;
  const float width = mesh.XAPER + mesh.XAPER;
  mesh.XSTEP = width / column_steps;
  mesh.YMIN = (-mesh.XAPER) + YOFF;
  mesh.YSTEP = width / column_steps;
  mesh.ZMIN = index.ZMIN;
  const float length = index.ZMAX - index.ZMIN;
  mesh.ZSTEP = length / plane_steps;
  mesh.bounds = index;
  mesh.bounds.LMAX = region.LMAX;
  mesh.bounds.KMAX = region.KMAX;
  return mesh;
}

void report_output_mesh(Console& console, const OutputMesh& mesh, std::int32_t ISIDE) {
  const Index& index = mesh.bounds;
  const float length = index.ZMAX - index.ZMIN;
  console.line({" "});
  console.line({"PARMELA mesh: ", map_columns, " x ", map_rows, " x ", map_planes});
  console.line({"Total points: ", map_points});
  console.line({" "});
  console.line({"Mapped field region: (In PARMELA coordinates)"});
  console.line({"Xmin= ", mesh.XMIN, " Xmax= ", mesh.XAPER, " Xstep= ", mesh.XSTEP});
  // The offset moves the rows, but the maximum shown is the half-width all the same.
  console.line({"Ymin= ", mesh.YMIN, " Ymax= ", mesh.XAPER, " Ystep= ", mesh.YSTEP});
  console.line({"Zmin= ", 0.0f, " Zmax= ", length, " Zstep= ", mesh.ZSTEP});
  console.line({" "});
  console.line({"Make sure CCELL card entries are: "});
  console.line({"XAPER = ", mesh.XAPER});
  console.line({"YAPER = ", mesh.XAPER});
  console.line({"SYM   = ", ISIDE});
  console.line({" "});
  console.line({"Beginning interpolation of data, and construction"});
  console.line({"of field map files... "});
  console.line({" "});
  console.progress_header("Percent completed/to go: ");
}

}  // namespace cavmap
