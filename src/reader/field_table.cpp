#include "reader/field_table.h"

#include "reader/header_scan.h"
#include "reader/mesh_report.h"
#include "reader/sf7_table.h"
#include "reader/t7_table.h"
#include "reader/table_format.h"
#include "reader/table_loader.h"

namespace cavmap {
namespace {

bool read_shy_table(Streams& streams, Console& console, ParameterTable& parameters,
                    FieldGrid& grid) {
  if (!scan_header(streams, console, parameters, grid)) return false;
  check_capacity(console, grid);
  skip_heading(streams);
  report_mesh(console, grid.INDEX, parameters);
  return load_field_table(streams, console, parameters, grid) == LoadOutcome::done;
}

}  // namespace

bool read_field_table(Streams& streams, Console& console, ParameterTable& parameters,
                      FieldGrid& grid) {
  switch (recognise_table_format(streams)) {
    case TableFormat::t7:
      return read_t7_table(streams, console, parameters, grid);
    case TableFormat::sf7:
      return read_sf7_table(streams, console, parameters, grid);
    case TableFormat::shy:
      break;
  }
  return read_shy_table(streams, console, parameters, grid);
}

}  // namespace cavmap
