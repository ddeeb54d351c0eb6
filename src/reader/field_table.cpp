#include "reader/field_table.h"

#include <cstdint>
#include <string>

#include "reader/node_count.h"
#include "reader/sf7_table.h"
#include "reader/shy_table.h"
#include "reader/t7_table.h"
#include "reader/table_format.h"

namespace cavmap {
namespace {

// No table that SHY, SF7 or a T7 writer makes has a line of more than a few hundred bytes;
// a line a thousand times longer is no table's, and the bound ends the reading of a file
// that never ends a line (a device, a stream of zeros).
constexpr std::int64_t longest_table_line = std::int64_t{1} << 20;
constexpr const char* overlong_before = "Not a field table: a line (from byte ";
constexpr const char* overlong_after = ") runs on beyond 1048576 bytes (1 MiB) without a line end.";
static_assert(longest_table_line == 1048576);

// The bound holds while the table is read, and not for the digest of its bytes after it.
class TableLineBound {
 public:
  explicit TableLineBound(Stream& field) : field_(field) { field_.bound_lines(longest_table_line); }
  TableLineBound(const TableLineBound&) = delete;
  TableLineBound& operator=(const TableLineBound&) = delete;
  ~TableLineBound() { field_.bound_lines(0); }

 private:
  Stream& field_;
};

bool read_table(TableFormat format, Streams& streams, ReaderConsole console,
                ParameterTable& parameters, FieldGrid& grid, TableDescription& description) {
  switch (format) {
    case TableFormat::t7:
      return read_t7_table(streams, console, parameters, grid, description);
    case TableFormat::sf7:
      return read_sf7_table(streams, console, parameters, grid, description);
    case TableFormat::shy:
      break;
  }
  return read_shy_table(streams, console, parameters, grid, description);
}

}  // namespace

std::optional<TableDescription> read_field_table(Streams& streams, ReaderConsole console,
                                                 ParameterTable& parameters, FieldGrid& grid) {
  TableDescription description;
  try {
    const TableLineBound bound(streams.field());
    description.format = recognise_table_format(streams);
    if (!read_table(description.format, streams, console, parameters, grid, description)) {
      return std::nullopt;
    }
  } catch (const OverlongLine& overlong) {
    // The reading may have stopped within a line: no transfer is in progress any longer.
    streams.transfer.clear_format();
    console.refuse(RefusalCause::overlong_line,
                   {overlong_before + std::to_string(overlong.line_start()) + overlong_after});
    return std::nullopt;
  }
  // The mesh as the report gave it, before the output set-up narrows the bounds to the map.
  description.nodes_r = radial_nodes(grid.INDEX);
  description.nodes_z = longitudinal_nodes(grid.INDEX);
  return description;
}

}  // namespace cavmap
