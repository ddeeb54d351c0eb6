#include "driver/dialog.h"

#include <cstddef>

#include "driver/map_names.h"
#include "platform/platform.h"
#include "runtime/fatal_failure.h"
#include "runtime/free_form_read.h"
#include "runtime/line_read.h"

namespace cavmap {
namespace {

constexpr const char* greeting = "*SuperFish field map to PARMELA field map converter*";
constexpr const char* file_name_prompt = "Enter the Superfish/SHY field map filename: ";
constexpr const char* side_prompt = "Enter 1 for upstream half of cavity, -1 for downstream half: ";
constexpr const char* side_refused = "The side must be 1 (upstream half) or -1 (downstream half).";
constexpr const char* side_not_a_number =
    "the side must be the whole number 1 (upstream half) or -1 (downstream half), written "
    "without a decimal point.";
constexpr const char* offset_question = "Enter dipole offset of field in Y-direction [cm]:";
constexpr const char* offset_not_a_number =
    "the dipole offset must be a number of cm, such as 0, 0.25 or -1.5E-1.";

constexpr const char* file_before = "File ";
constexpr const char* missing_file_after = " does not exist in this directory.";
constexpr const char* missing_path_after = " does not exist.";
constexpr const char* folder_after = " is a folder, not a field table.";
constexpr const char* unreadable_after = " cannot be read: ";

}  // namespace

void write_greeting(Console& console) {
  console.line({" "});
  console.line({greeting});
  console.line({" "});
}

std::string ask_table_name(Streams& streams, Console& console,
                           const std::optional<Answers>& answers) {
  console.prompt(file_name_prompt);
  if (answers) {
    console.given_reply(answers->table);
    return name_field(answers->table);
  }
  return read_whole_line_or_fail(streams.console_input(), streams.transfer, name_field_width);
}

std::optional<std::int32_t> ask_side(Streams& streams, Console& console,
                                     const std::optional<Answers>& answers) {
  console.prompt(side_prompt);
  // The side has no value until a reply gives one: a lone "," or "/" leaves it unset.
  std::int32_t ISIDE = 0;
  int given = 0;
  if (answers) {
    console.given_reply(answers->side.text);
    ISIDE = answers->side.value;
    given = 1;
  } else {
    try {
      given = read_list_or_fail(streams.console_input(), streams.transfer, {ListVariable(ISIDE)});
    } catch (FatalFailure& failure) {
      failure.set_advice(side_not_a_number);
      throw;
    }
  }
  console.line({ISIDE});
  // Only the two halves have a plane order; anything else would build no sensible map.
  if (given == 0 || (ISIDE != 1 && ISIDE != -1)) {
    console.line({side_refused});
    return std::nullopt;
  }
  return ISIDE;
}

float ask_offset(Streams& streams, Console& console, const std::optional<Answers>& answers) {
  console.line({offset_question});
  float YOFF = 0.0f;
  if (answers) {
    console.given_reply(answers->offset.text);
    return answers->offset.value;
  }
  try {
    read_list_or_fail(streams.console_input(), streams.transfer, {YOFF});
  } catch (FatalFailure& failure) {
    failure.set_advice(offset_not_a_number);
    throw;
  }
  return YOFF;
}

// A missing file given by its bare name is named by the whole name field, padding included;
// a path into another folder is named as given, since "this directory" would be untrue for
// it. The other messages name the file itself.
void report_unopened_table(Console& console, const std::string& FNAME, const ExistingOpen& field) {
  const std::string table = file_name_of(FNAME);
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
        name_line(console, file_before, FNAME, missing_file_after);
      } else {
        name_line(console, file_before, table, missing_path_after);
      }
      break;
  }
}

}  // namespace cavmap
