#include "driver/driver.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "record/record_writer.h"
#include "grid/field_grid.h"
#include "grid/parameter_table.h"
#include "map/construction_loop.h"
#include "map/output_mesh.h"
#include "platform/platform.h"
#include "reader/field_table.h"
#include "reader/own_output.h"
#include "console/console.h"
#include "runtime/fatal_report.h"
#include "runtime/free_form_read.h"
#include "runtime/line_read.h"
#include "runtime/signals.h"
#include "runtime/streams.h"
#include "runtime/text_field.h"

namespace cavmap {
namespace {

constexpr int completed_status = 0;
constexpr int stopped_status = 2;

constexpr std::size_t name_width = 16;             // FNAME
constexpr std::size_t map_name_width = 20;         // BFMNAME, ASCNAME
constexpr const char* record_extension = ".json";  // after the binary map's name

constexpr const char* greeting = "*SuperFish field map to PARMELA field map converter*";
constexpr const char* file_name_prompt = "Enter the Superfish/SHY field map filename: ";
constexpr const char* side_prompt = "Enter 1 for upstream half of cavity, -1 for downstream half: ";
constexpr const char* side_refused = "The side must be 1 (upstream half) or -1 (downstream half).";
constexpr const char* side_not_a_number =
    "the side must be the whole number 1 (upstream half) or -1 (downstream half), written "
    "without a decimal point.";
constexpr const char* file_before = "File ";
constexpr const char* missing_file_after = " does not exist in this directory.";
constexpr const char* missing_path_after = " does not exist.";
constexpr const char* folder_after = " is a folder, not a field table.";
constexpr const char* unreadable_after = " cannot be read: ";

constexpr const char* final_advice[] = {
    "Enter the name of the binary field map on the line ",
    "following the CCELL card, complete with the .bfm ",
    "extension. The ASCII version of the file should be ",
    "used for verifying the interpolation only, and then ",
    "deleted. (It requires 13.6 MB of storage) ",
};
// Without a text map the advice ends with its first sentence.
constexpr const char* final_advice_without_text_map[] = {
    "Enter the name of the binary field map on the line ",
    "following the CCELL card, complete with the .bfm ",
    "extension. ",
};
constexpr const char* text_map_line = ">>> ASCII output file :  ";
constexpr const char* no_text_map = "not written (--no-asc)";
constexpr const char* old_text_map_before = "; the old ";
constexpr const char* old_text_map_removed = " was removed";
constexpr const char* old_text_map_kept = " was left as it was (";
constexpr const char* old_text_map_kept_after = ") and does not match the new binary map";

// The run's own state, handed to the phases that need it.
struct Run {
  std::string FNAME;
  std::int32_t ISIDE = 0;
  std::string BFMNAME;
  std::string ASCNAME;
  bool text_map = true;              // the text map is written
  Streams::OldTextMap old_text_map;  // in a run without one
  ParameterTable parameters;
  FieldGrid grid;
};

// The name field holds the name whole: a short name is padded to 16 characters, a longer
// one is not cut, so that the file opened is always the file named.
std::string name_field(const std::string& name) {
  return concatenate({name}, std::max(name_width, name.size()));
}

// The map names are the table's whole name, without the blanks that pad the name field,
// followed by the extension, padded to 20 characters when shorter. Blanks inside the name
// belong to it, as they do to the file opened, and a path keeps its folders, so the maps
// always go beside the table under its name.
std::string map_name(const std::string& FNAME, const char* extension) {
  const std::string base = file_name_of(FNAME);
  return concatenate({base, extension}, std::max(map_name_width, base.size() + 4));
}

// A line that names a file is one text, so that a long name stays on the line it belongs
// to instead of being moved to a line of its own; a short name gives the same bytes as
// separate items would.
void name_line(Console& console, std::string_view before, const std::string& name,
               std::string_view after = {}) {
  console.line({std::string(before).append(name).append(after)});
}

void write_final_report(Console& console, const Run& run) {
  console.line({" "});
  console.line({"POISSON to PARMELA field map conversion complete. "});
  name_line(console, "Input file:  ", run.FNAME);
  console.line({" "});
  name_line(console, ">>> Binary output file:  ", run.BFMNAME);
  if (run.text_map) {
    name_line(console, text_map_line, run.ASCNAME);
  } else {
    std::string outcome = no_text_map;
    const Streams::OldTextMap& old = run.old_text_map;
    if (old.fate == Streams::OldTextMap::Fate::removed) {
      outcome.append(old_text_map_before).append(old.name).append(old_text_map_removed);
    } else if (old.fate == Streams::OldTextMap::Fate::kept) {
      outcome.append(old_text_map_before).append(old.name).append(old_text_map_kept);
      outcome.append(old.reason).append(old_text_map_kept_after);
    }
    name_line(console, text_map_line, outcome);
  }
  console.line({" "});
  if (run.text_map) {
    for (const char* advice : final_advice) console.line({advice});
  } else {
    for (const char* advice : final_advice_without_text_map) console.line({advice});
  }
  console.line({" "});
  console.line({" "});
}

// How a run that took the stop path ended.
enum class Ending {
  completed,  // the final report was written
  stopped,    // a message on the console ended the run before the maps were complete
};

// The conversion from the greeting to the final report. Every early end that the run
// foresees returns here as a stop; the caller then takes the stop path.
Ending convert(Streams& streams, Console& console, Run& run,
               const std::optional<Answers>& answers) {
  console.line({" "});
  console.line({greeting});
  console.line({" "});

  console.prompt(file_name_prompt);
  if (answers) {
    console.given_reply(answers->table);
    run.FNAME = name_field(answers->table);
  } else {
    run.FNAME = read_whole_line_or_fail(streams.console_input(), streams.transfer, name_width);
  }

  console.prompt(side_prompt);
  // The side has no value until a reply gives one: a lone "," or "/" leaves it unset.
  std::int32_t side = 0;
  int given = 0;
  if (answers) {
    console.given_reply(answers->side.text);
    side = answers->side.value;
    given = 1;
  } else {
    try {
      given = read_list_or_fail(streams.console_input(), streams.transfer, {ListVariable(side)});
    } catch (FatalFailure& failure) {
      failure.set_advice(side_not_a_number);
      throw;
    }
  }
  run.ISIDE = side;
  console.line({run.ISIDE});
  // Only the two halves have a plane order; anything else would build no sensible map.
  if (given == 0 || (run.ISIDE != 1 && run.ISIDE != -1)) {
    console.line({side_refused});
    return Ending::stopped;
  }

  if (const ExistingOpen field = streams.open_field(run.FNAME); !field) {
    // A missing file given by its bare name is named by the whole name field, padding
    // included; a path into another folder is named as given, since "this directory" would
    // be untrue for it. The other messages name the file itself.
    const std::string table = file_name_of(run.FNAME);
    switch (field.outcome) {
      case ExistingOpen::Outcome::folder:
        name_line(console, file_before, table, folder_after);
        break;
      case ExistingOpen::Outcome::unreadable:
        name_line(console, file_before, table, std::string(unreadable_after) + field.reason);
        break;
      case ExistingOpen::Outcome::missing:
      case ExistingOpen::Outcome::opened:
        if (platform::folder_of(table).empty()) {
          name_line(console, file_before, run.FNAME, missing_file_after);
        } else {
          name_line(console, file_before, table, missing_path_after);
        }
        break;
    }
    return Ending::stopped;
  }
  // A map or record of an earlier run given as the table: told before any map is opened, so
  // that nothing is made or changed.
  if (refuse_own_output(streams, console, file_name_of(run.FNAME))) return Ending::stopped;
  run.BFMNAME = map_name(run.FNAME, ".bfm");
  run.ASCNAME = map_name(run.FNAME, ".asc");
  run.text_map = !answers || answers->text_map;
  streams.open_binary_map(run.BFMNAME);
  if (run.text_map) {
    streams.open_text_map(run.ASCNAME);
  } else {
    streams.leave_out_text_map(run.ASCNAME);
  }
  // The record is named after the binary map, which it describes first of all.
  streams.open_record(file_name_of(run.BFMNAME) + record_extension);
  streams.open_scratch();

  const std::optional<TableDescription> table =
      read_field_table(streams, console, run.parameters, run.grid);
  if (!table) return Ending::stopped;

  const std::optional<GivenReply<float>> offset =
      answers ? std::optional(answers->offset) : std::nullopt;
  const std::optional<OutputMesh> mesh =
      set_up_output_mesh(streams, console, run.parameters, run.grid, run.ISIDE, offset);
  if (!mesh) return Ending::stopped;
  build_map(streams, console, run.grid, *mesh, run.ISIDE);
  const std::string table_file = file_name_of(run.FNAME);
  const std::string binary_map = file_name_of(run.BFMNAME);
  const std::string text_map = file_name_of(run.ASCNAME);
  write_record(streams,
               record_text({.table_file = table_file,
                            .digest = digest_table(streams),
                            .table = *table,
                            .ISIDE = run.ISIDE,
                            .mesh = *mesh,
                            .index = run.grid.INDEX,
                            .EMAX = run.grid.EMAX,
                            .binary_map = binary_map,
                            .text_map = run.text_map ? std::optional<std::string_view>(text_map)
                                                     : std::nullopt}));
  // Every record is on the disk and both maps and their record have their names before the
  // run says it is complete, so a write that fails is reported instead of the success.
  run.old_text_map = streams.complete_maps();

  write_final_report(console, run);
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
