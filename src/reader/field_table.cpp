#include "reader/field_table.h"

#include "reader/node_count.h"
#include "reader/sf7_table.h"
#include "reader/shy_table.h"
#include "reader/t7_table.h"
#include "reader/table_format.h"

namespace cavmap {
namespace {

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
  description.format = recognise_table_format(streams);
  if (!read_table(description.format, streams, console, parameters, grid, description)) {
    return std::nullopt;
  }
  // The mesh as the report gave it, before the output set-up narrows the bounds to the map.
  description.nodes_r = radial_nodes(grid.INDEX);
  description.nodes_z = longitudinal_nodes(grid.INDEX);
  return description;
}

}  // namespace cavmap
