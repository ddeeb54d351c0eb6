/*
 * Fills the grid from the field stream by choosing one reader for the table's format and handing
 * it the same streams, parameters and grid. T7 and SF7 tables are each read by a single call,
 * while a SHY table goes through its steps here, from header to nodes. Once the reader succeeds,
 * the node counts are taken from the bounds it left in the grid.
 */
#include "reader/field_table.h"

#include "reader/header_scan.h"
#include "reader/mesh_report.h"
#include "reader/node_count.h"
#include "reader/sf7_table.h"
#include "reader/t7_table.h"
#include "reader/table_format.h"
#include "reader/table_loader.h"

namespace cavmap {
namespace {

bool read_shy_table(Streams& streams, Console& console, ParameterTable& parameters, FieldGrid& grid,
                    TableDescription& description) {
  // This has to come first: it sets the index bounds and fits the grid, which the capacity check
  // and the mesh report then use.
  if (!scan_header(streams, console, parameters, grid)) return false;
  check_capacity(console, grid);
  skip_heading(streams);
  report_mesh(console, grid.INDEX, parameters);
  // Any outcome but done counts as failure.
  return load_field_table(streams, console, parameters, grid, &description.missing_nodes) ==
         LoadOutcome::done;
}

bool read_table(TableFormat format, Streams& streams, Console& console, ParameterTable& parameters,
                FieldGrid& grid, TableDescription& description) {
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

std::optional<TableDescription> read_field_table(Streams& streams, Console& console,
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
