#include "map/construction_loop.h"

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "grid/interp_kernel.h"
#include "map/binary_map.h"
#include "map/map_point.h"
#include "map/text_map.h"

namespace cavmap {
namespace {

constexpr std::string_view text_map_format = "(6(1X,F13.7))";
constexpr std::int32_t progress_every = 10;  // planes
constexpr std::int32_t points_per_plane = map_columns * map_rows;

// Each record is formatted straight into the stream's buffer: no copy, no allocation, and
// a system call only when a buffer of many records is full. The transfer state is set
// before the bytes are reserved, so a write that fails names the right stream and form.
void write_text_line(Streams& streams, const MapRecord& record) {
  Stream& text_map = streams.text_map();
  streams.transfer.begin_text(text_map.unit(), text_map_format, Direction::writing);
  format_text_map_line(record, text_map.reserve(text_map_line_size));
  text_map.commit(text_map_line_size);
  streams.transfer.clear_format();
}

// The binary record leaves the recorded format alone.
void write_binary_record(Streams& streams, const MapRecord& record) {
  Stream& binary_map = streams.binary_map();
  streams.transfer.unit = binary_map.unit();
  streams.transfer.direction = Direction::writing;
  streams.transfer.formatted = false;
  encode_binary_record(
      record, reinterpret_cast<unsigned char*>(binary_map.reserve(binary_map_record_size)));
  binary_map.commit(binary_map_record_size);
}

}  // namespace

void build_map(Streams& streams, Console& console, FieldGrid& grid, const OutputMesh& mesh,
               std::int32_t ISIDE) {
  const bool upstream = ISIDE == 1;
  // A run may leave the text map out: the binary map is the same either way.
  const bool with_text_map = streams.text_map().is_open();
  const Index& index = grid.INDEX;
  const float EMAX = grid.EMAX;

  // A point's radius, and all that follows from it, is the same in every plane: it is worked
  // out once, in the order in which a plane's points are written.
  std::vector<RadialPlace> radial(points_per_plane);
  std::vector<RadialDirection> directions(points_per_plane);
  for (std::int32_t row = 0; row < map_rows; ++row) {
    const float y = row_y(mesh, row);
    for (std::int32_t column = 1; column <= map_columns; ++column) {
      const float x = column_x(mesh, column);
      const float r = point_radius(x, y);
      const auto n = static_cast<std::size_t>(row * map_columns + column - 1);
      radial[n] = radial_place(index, r);
      directions[n] = radial_direction(x, y, r);
    }
  }
  NodeLines nodes(radial);
  const FusedMultiplyAdd fused_multiply_add = best_fused_multiply_add();

  LongitudinalPlace along{};
  for (std::int32_t visited = 0; visited < map_planes; ++visited) {
    const std::int32_t plane = upstream ? map_planes - visited : visited + 1;
    const float z = plane_z(mesh, index.ZMIN, plane);
    if (plane % progress_every == 0) {
      console.progress_token(plane);
      console.flush();
    }
    along = longitudinal_place(index, z);
    nodes.load(grid, along.K);
    for (std::size_t first = 0; first < radial.size(); first += map_columns) {
      std::array<CylindricalField, map_columns> fields;
      interpolate_points(nodes, along, std::span(radial).subspan(first, map_columns), fields,
                         fused_multiply_add);
      // The choice is made once a row, not once a point, where it would cost a run more
      // than the rest of its set-up.
      if (with_text_map) {
        for (std::size_t column = 0; column < fields.size(); ++column) {
          const MapRecord record =
              decompose(directions[first + column], fields[column], EMAX, ISIDE);
          write_text_line(streams, record);
          write_binary_record(streams, record);
        }
      } else {
        for (std::size_t column = 0; column < fields.size(); ++column) {
          write_binary_record(streams,
                              decompose(directions[first + column], fields[column], EMAX, ISIDE));
        }
      }
    }
  }
}

}  // namespace cavmap
