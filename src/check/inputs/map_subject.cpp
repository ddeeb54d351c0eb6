#include "check/inputs/map_subject.h"

#include <cmath>
#include <span>

namespace cavmap {
namespace {

int nearest_to_zero(std::span<const float> values) {
  int best = 0;
  for (int n = 1; n < static_cast<int>(values.size()); ++n) {
    if (std::fabs(values[static_cast<std::size_t>(n)]) <
        std::fabs(values[static_cast<std::size_t>(best)])) {
      best = n;
    }
  }
  return best;
}

// Whether each node of the table carries any field, worked out once for the whole map.
std::vector<unsigned char> nodes_with_field(const CheckedTable& table) {
  std::vector<unsigned char> marks(static_cast<std::size_t>(table.nr) * static_cast<std::size_t>(table.nz));
  for (int l = 0; l < table.nr; ++l) {
    for (int k = 0; k < table.nz; ++k) marks[table.at(l, k)] = table.carries_field(l, k);
  }
  return marks;
}

// Whether the node (L, K) of the grid carries any field: a place beyond the table's own
// nodes holds none, as in the conversion's store.
bool carries(const CheckedTable& table, const std::vector<unsigned char>& marks, std::int32_t L,
             std::int32_t K) {
  const std::int64_t l = std::int64_t{L} - table.index().LMIN;
  const std::int64_t k = std::int64_t{K} - table.index().KMIN;
  if (l < 0 || l >= table.nr || k < 0 || k >= table.nz) return false;
  return marks[table.at(static_cast<int>(l), static_cast<int>(k))] != 0;
}

// The check's sink: each plane's components in file order, and for each of its points
// whether it was interpolated inside a cell of the table (not on or beyond the last grid
// lines in use) and whether it took its value only from nodes that carry field.
class PlaneTally final : public PlaneSink {
 public:
  PlaneTally(const CheckedTable& table, MapMesh& mesh, const MapPlaneTaker& take)
      : table_(table), mesh_(mesh), take_(take), marks_(nodes_with_field(table)) {
    made_plane_.resize(static_cast<std::size_t>(points_per_plane) * map_components);
  }

  void begin(std::int32_t /*place*/, std::int32_t /*plane*/) override {}

  void take(const MapPlane& plane) override {
    mesh_.z[static_cast<std::size_t>(plane.place)] = plane.z;
    const LongitudinalPlace& along = plane.along;
    for (std::size_t n = 0; n < plane.records.size(); ++n) {
      const MapRecord& record = plane.records[n];
      float* out = &made_plane_[n * map_components];
      out[0] = record.EX;
      out[1] = record.EY;
      out[2] = record.EZ;
      out[3] = record.BX;
      out[4] = record.BY;
      out[5] = record.BZ;
      const RadialPlace& place = plane.radial[n];
      const std::size_t at = static_cast<std::size_t>(plane.place) * points_per_plane + n;
      mesh_.interpolated[at] = !place.on_last_line && !along.on_last_line;
      // On the last grid lines the conversion takes the node at (L, K) alone.
      const bool edge = place.on_last_line || along.on_last_line;
      const std::int32_t L = place.L;
      const std::int32_t K = along.K;
      const std::int32_t L1 = edge ? L : L + 1;
      const std::int32_t K1 = edge ? K : K + 1;
      mesh_.in_field[at] = carries(table_, marks_, L, K) && carries(table_, marks_, L1, K) &&
                           carries(table_, marks_, L, K1) && carries(table_, marks_, L1, K1);
    }
    if (take_) take_(mesh_, plane.place, made_plane_.data());
  }

 private:
  const CheckedTable& table_;
  MapMesh& mesh_;
  const MapPlaneTaker& take_;
  const std::vector<unsigned char> marks_;
  std::vector<float> made_plane_;
};

}  // namespace

MeshMade lay_out_map(const CheckedTable& table, int side, float offset, const MapPlaneTaker& take) {
  MeshMade made;
  // The conversion's own refusals, then its mesh for the offset.
  const RegionCheck region = check_mapped_region(table.grid);
  if (!region.region) {
    made.fault = mesh_fault_text(region.fault);
    return made;
  }
  const OutputMesh output = lay_out_output_mesh(table.grid, *region.region, offset);
  const MeshPoints points = mesh_points(output);
  MapMesh mesh;
  mesh.side = side;
  mesh.offset = offset;
  mesh.mesh = output;
  mesh.index = output.bounds;
  mesh.xaper = output.XAPER;
  mesh.z_step = output.ZSTEP;
  mesh.x = points.x;
  mesh.y = points.y;
  mesh.r = points.r;
  mesh.axis_row = nearest_to_zero(mesh.y);
  mesh.axis_column = nearest_to_zero(mesh.x);
  mesh.interpolated.resize(static_cast<std::size_t>(map_points));
  mesh.in_field.resize(static_cast<std::size_t>(map_points));

  // The conversion's own construction, plane by plane; the planes' z are known once it ends.
  PlaneTally tally(table, mesh, take);
  for_each_plane(table.grid, output, side, tally);
  made.mesh = std::move(mesh);
  return made;
}

double s_of_table_z(double first_plane_z_cm, double last_plane_z_cm, double z_cm) {
  const double direction = last_plane_z_cm < first_plane_z_cm ? -1.0 : 1.0;
  return (z_cm - first_plane_z_cm) * direction;
}

double s_of_table_z(const MapMesh& mesh, double z_cm) {
  return s_of_table_z(mesh.z.front(), mesh.z.back(), z_cm);
}

}  // namespace cavmap
