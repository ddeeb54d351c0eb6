/*
 * Rebuilds a map from its table with the conversion's own functions, so that a check has the mesh
 * and the values to compare. The region check and the output mesh come first, then the
 * coordinates, then the places and directions in the transverse plane, which serve all planes.
 * After that, planes are interpolated one by one and handed to the caller's taker. The functions
 * share the table's grid, whose INDEX is set from the table at the start and put back before
 * returning.
 */
#include "check/map_subject.h"

#include <cmath>
#include <span>

#include "console/console.h"
#include "map/map_point.h"
#include "runtime/streams.h"

namespace cavmap {
namespace {

// The sign is ignored and a tie keeps the earlier index: -1, 0.5, -0.5 gives 1. An empty span
// gives 0.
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
std::vector<unsigned char> nodes_with_field(const TableGrid& table) {
  std::vector<unsigned char> marks(static_cast<std::size_t>(table.nr) * static_cast<std::size_t>(table.nz));
  for (int l = 0; l < table.nr; ++l) {
    for (int k = 0; k < table.nz; ++k) marks[table.at(l, k)] = table.carries_field(l, k);
  }
  return marks;
}

// Whether the node (L, K) of the grid carries any field: a place beyond the table's own
// nodes holds none, as in the conversion's store.
bool carries(const TableGrid& table, const std::vector<unsigned char>& marks, std::int32_t L,
             std::int32_t K) {
  // Widened to 64 bits before subtracting, so that an L or K far outside the table cannot
  // overflow. The result counts from 0 at the table's first node.
  const std::int64_t l = std::int64_t{L} - table.table_index.LMIN;
  const std::int64_t k = std::int64_t{K} - table.table_index.KMIN;
  if (l < 0 || l >= table.nr || k < 0 || k >= table.nz) return false;
  return marks[table.at(static_cast<int>(l), static_cast<int>(k))] != 0;
}

}  // namespace

// The taker may be empty, in which case just the mesh is made. It is called while the mesh is
// still being filled: coordinates and radii are complete, but interpolated and in_field are set
// only up to the plane being handed over.
MeshMade lay_out_map(TableGrid& table, int side, float offset, const MapPlaneTaker& take) {
  MeshMade made;
  FieldGrid& grid = table.grid;
  // Starting from the table's own index keeps one layout from building on what another left in the
  // grid.
  grid.INDEX = table.table_index;
  Streams streams;
  streams.keep_console_in_memory();
  Console console(streams);
  // The conversion's own refusals, then its mesh for the offset; what the console said of
  // a refusal is the fault.
  const std::optional<MappedRegion> region =
      check_mapped_region(console, table.parameters, grid);
  if (!region) {
    // Reduces the console text to its last line without surrounding blanks: "A", a line end, then
    // "  B " gives "B". If nothing remains, a general fault stands in, so a refusal never returns
    // an empty one.
    std::string said = streams.console_text();
    while (!said.empty() && (said.back() == '\n' || said.back() == ' ')) said.pop_back();
    const std::size_t start = said.rfind('\n');
    said = start == std::string::npos ? said : said.substr(start + 1);
    const std::size_t first = said.find_first_not_of(' ');
    made.fault = first == std::string::npos ? "the map cannot be built" : said.substr(first);
    grid.INDEX = table.table_index;
    return made;
  }
  const OutputMesh output = set_up_output_mesh(console, grid, *region, offset, side);
  MapMesh mesh;
  mesh.side = side;
  mesh.offset = offset;
  mesh.mesh = output;
  // Copied after the output mesh is set up, so that the places below are found with the index as
  // those calls left it.
  mesh.index = grid.INDEX;
  mesh.xaper = mesh.index.XAPER;
  mesh.z_step = output.ZSTEP;
  for (int column = 0; column < map_columns; ++column) {
    // Columns are numbered from 1 for column_x, while row_y takes rows from 0.
    mesh.x[static_cast<std::size_t>(column)] = column_x(output, column + 1);
  }
  for (int row = 0; row < map_rows; ++row) mesh.y[static_cast<std::size_t>(row)] = row_y(output, row);
  for (int visited = 0; visited < map_planes; ++visited) {
    // Plane numbers run from 1. Side 1 visits them from map_planes down to 1, side -1 from 1 up,
    // so mesh.z is in order of visit, not of plane number.
    const std::int32_t plane = side == 1 ? map_planes - visited : visited + 1;
    mesh.z[static_cast<std::size_t>(visited)] = plane_z(output, mesh.index.ZMIN, plane);
  }
  mesh.axis_row = nearest_to_zero(mesh.y);
  mesh.axis_column = nearest_to_zero(mesh.x);

  // The conversion's own construction, point for point: the same radii, cells, kernel and
  // decomposition as the construction loop.
  std::vector<RadialPlace> radial(points_per_plane);
  std::vector<RadialDirection> directions(points_per_plane);
  for (int row = 0; row < map_rows; ++row) {
    for (int column = 0; column < map_columns; ++column) {
      const float x = mesh.x[static_cast<std::size_t>(column)];
      const float y = mesh.y[static_cast<std::size_t>(row)];
      const float r = point_radius(x, y);
      // Row by row, with columns running fastest. The radial places, directions, fields and
      // in-plane values all use this index.
      const auto n = static_cast<std::size_t>(row * map_columns + column);
      mesh.r[n] = r;
      radial[n] = radial_place(mesh.index, r);
      directions[n] = radial_direction(x, y, r);
    }
  }
  NodeLines nodes(radial);
  const FusedMultiplyAdd kind = best_fused_multiply_add();
  const float EMAX = grid.EMAX;
  const Index& index = mesh.index;
  mesh.interpolated.resize(static_cast<std::size_t>(map_points));
  mesh.in_field.resize(static_cast<std::size_t>(map_points));
  std::vector<CylindricalField> fields(points_per_plane);
  // One buffer serves all planes and is overwritten by the next, so a taker that needs the values
  // later must copy them.
  std::vector<float> made_plane(static_cast<std::size_t>(points_per_plane) * map_components);
  const std::vector<unsigned char> marks = nodes_with_field(table);
  for (int visited = 0; visited < map_planes; ++visited) {
    const LongitudinalPlace along = longitudinal_place(index, mesh.z[static_cast<std::size_t>(visited)]);
    // The node lines for this K must be loaded before interpolating, or the points would be worked
    // out from another plane's nodes.
    nodes.load(grid, along.K);
    interpolate_points(nodes, along, radial, fields, kind);
    for (std::size_t n = 0; n < radial.size(); ++n) {
      const MapRecord record = decompose(directions[n], fields[n], EMAX, side);
      float* out = &made_plane[n * map_components];
      out[0] = record.EX;
      out[1] = record.EY;
      out[2] = record.EZ;
      out[3] = record.BX;
      out[4] = record.BY;
      out[5] = record.BZ;
      const RadialPlace& place = radial[n];
      // Whole-map index, planes in order of visit: point n of the second plane visited is at
      // points_per_plane + n.
      const std::size_t at = static_cast<std::size_t>(visited) * points_per_plane + n;
      mesh.interpolated[at] = !place.on_last_line && !along.on_last_line;
      // On the last grid lines the conversion takes the node at (L, K) alone.
      const bool edge = place.on_last_line || along.on_last_line;
      const std::int32_t L = place.L;
      const std::int32_t K = along.K;
      // Inside the grid, L = 5 and K = 9 test the nodes (5, 9), (6, 9), (5, 10) and (6, 10). On an
      // edge all four tests fall on (5, 9), so a neighbour that takes no part cannot clear the
      // mark.
      const std::int32_t L1 = edge ? L : L + 1;
      const std::int32_t K1 = edge ? K : K + 1;
      mesh.in_field[at] = carries(table, marks, L, K) && carries(table, marks, L1, K) &&
                          carries(table, marks, L, K1) && carries(table, marks, L1, K1);
    }
    if (take) take(mesh, visited, made_plane.data());
  }
  grid.INDEX = table.table_index;
  made.mesh = std::move(mesh);
  return made;
}

}  // namespace cavmap
