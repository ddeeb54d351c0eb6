#include "driver/driver.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "console/console.h"
#include "driver/dialog.h"
#include "driver/final_report.h"
#include "driver/map_names.h"
#include "grid/field_grid.h"
#include "grid/parameter_table.h"
#include "map/construction_loop.h"
#include "map/output_mesh.h"
#include "platform/platform.h"
#include "reader/field_table.h"
#include "reader/own_output.h"
#include "record/record_writer.h"
#include "runtime/fatal_report.h"
#include "runtime/signals.h"
#include "runtime/streams.h"

namespace cavmap {
namespace {

constexpr int completed_status = 0;
constexpr int stopped_status = 2;

constexpr const char* folder_before = "Folder ";
constexpr const char* missing_folder_after =
    " of the maps does not exist: cavmap makes no folder; create it, or name the maps in a "
    "folder that exists.";
constexpr const char* not_a_folder_after = " of the maps is not a folder.";
constexpr const char* map_before = "Map ";
constexpr const char* map_is_table_after =
    " would replace the table itself: name the maps otherwise.";

// The run's own state, handed to the phases that need it.
struct Run {
  std::string FNAME;
  std::int32_t ISIDE = 0;
  std::string BFMNAME;
  std::string ASCNAME;
  std::optional<std::string> output;  // the maps' own name, when given
  bool text_map = true;              // the text map is written
  Streams::OldTextMap old_text_map;  // in a run without one
  ParameterTable parameters;
  FieldGrid grid;
};

// How a run that took the stop path ended.
enum class Ending {
  completed,  // the final report was written
  stopped,    // a message on the console ended the run before the maps were complete
};

// The maps' names: after the table, beside it, or as --output names them.
void name_outputs(Run& run) {
  run.BFMNAME = run.output ? named_binary_map(*run.output) : binary_map_name(run.FNAME);
  run.ASCNAME = run.output ? named_text_map(*run.output) : text_map_name(run.FNAME);
}

// Maps named into a folder that is not there, or under the table's own name, are refused
// before any of them is opened: a folder is never made, and the table is never replaced.
bool refuse_outputs(Console& console, const Run& run) {
  if (!run.output) return false;
  const std::string binary_map = file_name_of(run.BFMNAME);
  const std::string folder = platform::folder_of(binary_map);
  if (!folder.empty()) {
    const platform::Entry entry = platform::entry_at(folder);
    if (entry == platform::Entry::none) {
      name_line(console, folder_before, folder, missing_folder_after);
      return true;
    }
    if (entry != platform::Entry::folder) {
      name_line(console, folder_before, folder, not_a_folder_after);
      return true;
    }
  }
  const std::string table = file_name_of(run.FNAME);
  for (const std::string& map :
       {binary_map, file_name_of(run.ASCNAME), record_name(run.BFMNAME)}) {
    if (platform::same_file(map, table)) {
      name_line(console, map_before, map, map_is_table_after);
      return true;
    }
  }
  return false;
}

// Opens the maps, their record and the scratch file.
void open_outputs(Streams& streams, Run& run) {
  streams.open_binary_map(run.BFMNAME);
  if (run.text_map) {
    streams.open_text_map(run.ASCNAME);
  } else {
    streams.leave_out_text_map(run.ASCNAME);
  }
  streams.open_record(record_name(run.BFMNAME));
  streams.open_scratch();
}

// The conversion from the greeting to the final report, phase by phase. Every early end
// that the run foresees returns here as a stop; the caller then takes the stop path.
Ending convert(Streams& streams, Console& console, Run& run,
               const std::optional<Answers>& answers) {
  write_greeting(console);
  run.FNAME = ask_table_name(streams, console, answers);
  const std::optional<std::int32_t> side = ask_side(streams, console, answers);
  if (!side) return Ending::stopped;
  run.ISIDE = *side;

  if (const ExistingOpen field = streams.open_field(run.FNAME); !field) {
    report_unopened_table(console, run.FNAME, field);
    return Ending::stopped;
  }
  // A map or record of an earlier run given as the table: told before any map is opened, so
  // that nothing is made or changed.
  if (refuse_own_output(streams, console, file_name_of(run.FNAME))) return Ending::stopped;
  run.text_map = !answers || answers->text_map;
  if (answers) run.output = answers->output;
  name_outputs(run);
  if (refuse_outputs(console, run)) return Ending::stopped;
  open_outputs(streams, run);

  const std::optional<TableDescription> table =
      read_field_table(streams, console, run.parameters, run.grid);
  if (!table) return Ending::stopped;

  const RegionCheck region = check_mapped_region(run.grid);
  if (!region.region) {
    console.line({mesh_fault_text(region.fault)});
    return Ending::stopped;
  }
  const float YOFF = ask_offset(streams, console, answers);
  const OutputMesh mesh = lay_out_output_mesh(run.grid, *region.region, YOFF);
  report_output_mesh(console, mesh, run.ISIDE);

  build_map(streams, console, run.grid, mesh, run.ISIDE);

  // Maps named after the table lie beside it, and their record names it by its bare name.
  const std::string table_opened = file_name_of(run.FNAME);
  const std::string table_file =
      run.output ? table_name_in_record(table_opened, record_name(run.BFMNAME))
                 : table_opened.substr(platform::folder_of(table_opened).size());
  const std::string binary_map = file_name_of(run.BFMNAME);
  const std::string text_map = file_name_of(run.ASCNAME);
  write_record(streams,
               record_text({.table_file = table_file,
                            .digest = digest_table(streams),
                            .table = *table,
                            .ISIDE = run.ISIDE,
                            .mesh = mesh,
                            .index = run.grid.INDEX,
                            .EMAX = run.grid.EMAX,
                            .binary_map = binary_map,
                            .text_map = run.text_map ? std::optional<std::string_view>(text_map)
                                                     : std::nullopt}));
  // Every record is on the disk and both maps and their record have their names before the
  // run says it is complete, so a write that fails is reported instead of the success.
  run.old_text_map = streams.complete_maps();

  write_final_report(console, {run.FNAME, run.BFMNAME, run.ASCNAME, run.text_map,
                               run.old_text_map});
  return Ending::completed;
}

}  // namespace

int run_conversion(const std::optional<Answers>& answers) {
  Streams streams;
  install_signal_handlers(streams);
  try {
    Console console(streams);
    auto run = std::make_unique<Run>();
    const Ending ending = convert(streams, console, *run, answers);
    // The stop path: every stream closed in order, each map cut at what this run wrote.
    block_ending_signals();
    streams.close_all();
    // A script must tell a converted table from one that stopped with a message.
    return ending == Ending::completed ? completed_status : stopped_status;
  } catch (const FatalFailure& failure) {
    return end_with_fatal_failure(failure, streams);
  }
}

}  // namespace cavmap
