#include "reader/shy_header.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/fatal_failure.h"
#include "runtime/free_form_read.h"
#include "runtime/line_read.h"
#include "runtime/scratch_conversion.h"
#include "runtime/text_field.h"
#include "runtime/truncate.h"

namespace cavmap {
namespace {

constexpr std::size_t line_width = 80;  // LINE
constexpr int header_line_limit = 1000;
constexpr int heading_lines = 3;

constexpr std::string_view column_heading = "   K   L        H-PH";

// A parameter line has "(" in character 5, its number in characters 6 to 8 and its value
// in characters 13 to 22 (positions counted from 1).
constexpr std::size_t parameter_mark = 4;
constexpr char parameter_mark_character = '(';
constexpr std::size_t number_start = 5;
constexpr std::size_t number_width = 3;
constexpr std::size_t value_start = 12;
constexpr std::size_t value_width = 10;
// Only an upper-case E marks a real; any other value must read as an integer.
constexpr char real_mark = 'E';

// The parameters without which the table cannot be placed on the grid: the index bounds
// and the physical bounds.
constexpr int bound_parameters[] = {42, 43, 44, 45, 54, 55, 56, 57};
constexpr const char* missing_before = "Header parameter";
constexpr const char* missing_after = " is missing in the Superfish/SHY file.";

// A line with "(" in character 5 whose number or value does not convert: most often a file
// that is no field table at all (a note, a README), whose text happens to have a "(" there.
constexpr const char* no_parameter_before = "line ";
constexpr const char* no_parameter_of = " of ";
constexpr const char* no_parameter_after =
    " has \"(\" in character 5, which marks a header parameter, but no parameter follows (a "
    "number in characters 6 to 8, a value in characters 13 to 22): the file is not a field "
    "table that SHY, SF7 or T7 wrote, or its header is damaged there.";

// A part of a header line is converted by writing it to the scratch stream as a line of
// its own, stepping back over that line and reading it back. The scratch file grows by one
// line per conversion.
void put_on_scratch(Streams& streams, std::string_view text) {
  Stream& scratch = streams.scratch();
  write_scratch_line(scratch, streams.transfer, text);
  streams.transfer.unit = scratch.unit();
  scratch.backspace();
}

// Reads back what put_on_scratch left there. A read that fails is the header line's fault:
// its characters do not convert. (A failure to write the scratch file is the scratch
// folder's, and says nothing of the table.)
template <typename Read>
auto read_back(Streams& streams, int line_number, Read read) {
  try {
    return read();
  } catch (FatalFailure& failure) {
    failure.set_advice(no_parameter_before + std::to_string(line_number) + no_parameter_of +
                       streams.field().name() + no_parameter_after);
    throw;
  }
}

std::int32_t parameter_number(Streams& streams, std::string_view LINE, int line_number) {
  put_on_scratch(streams, LINE.substr(number_start, number_width));
  return read_back(streams, line_number,
                   [&] { return read_three_column_integer(streams.scratch(), streams.transfer); });
}

// The value goes straight into the table, so a null value ("," or "/") leaves the entry as
// it was. An integer is stored as the nearest single-precision value.
void read_value(Streams& streams, std::string_view value_field, std::int32_t NPAR,
                ParameterTable& parameters) {
  if (value_field.find(real_mark) != std::string_view::npos) {
    float value = 0.0f;
    if (read_list_or_fail(streams.scratch(), streams.transfer, {value}) > 0) {
      parameters.store(NPAR, value);
    }
    return;
  }
  std::int32_t value = 0;
  if (read_list_or_fail(streams.scratch(), streams.transfer, {value}) > 0) {
    parameters.store(NPAR, static_cast<float>(value));
  }
}

// Puts the value field on the scratch file and reads it back into the table.
void store_parameter_value(Streams& streams, std::string_view LINE, int line_number,
                           std::int32_t NPAR, ParameterTable& parameters) {
  const std::string_view value_field = LINE.substr(value_start, value_width);
  put_on_scratch(streams, value_field);
  read_back(streams, line_number, [&] { read_value(streams, value_field, NPAR, parameters); });
}

// Reads the header lines into the table up to the column heading. Without a heading the
// scan ends after the 1000th line, and what follows is taken as if that line had been it.
void read_parameters(Streams& streams, ParameterTable& parameters) {
  for (int count = 0; count < header_line_limit; ++count) {
    const std::string LINE = read_line_or_fail(streams.field(), streams.transfer, line_width);
    if (LINE[parameter_mark] == parameter_mark_character) {
      const std::int32_t NPAR = parameter_number(streams, LINE, count + 1);
      // The number 0 (a blank number field included) marks no parameter. Numbers outside
      // the table are passed over the same way: the table stores only 1 to 128.
      if (NPAR != 0 && ParameterTable::holds(NPAR)) {
        store_parameter_value(streams, LINE, count + 1, NPAR, parameters);
      }
      continue;
    }
    if (is_column_heading(LINE)) return;
  }
}

}  // namespace

// Only the first 20 characters are compared; a shorter line counts as padded with blanks.
bool is_column_heading(std::string_view line) {
  return fields_equal(line.substr(0, std::min(line.size(), column_heading.size())), column_heading);
}

bool scan_header(Streams& streams, ReaderConsole console, ParameterTable& parameters,
                 FieldGrid& grid) {
  read_parameters(streams, parameters);
  for (const int number : bound_parameters) {
    if (!parameters.value(number)) {
      console.refuse(RefusalCause::missing_parameter,
                     {missing_before, std::int32_t{number}, missing_after});
      return false;
    }
  }
  Index& index = grid.INDEX;
  index.KMIN = INT(parameters.PARAM(42));
  index.KMAX = INT(parameters.PARAM(43));
  index.LMIN = INT(parameters.PARAM(44));
  index.LMAX = INT(parameters.PARAM(45));
  index.ZMIN = parameters.PARAM(54);
  index.ZMAX = parameters.PARAM(55);
  index.RMIN = parameters.PARAM(56);
  index.RMAX = parameters.PARAM(57);
  grid.fit_to_mesh();
  return true;
}

void skip_heading(Streams& streams) {
  for (int count = 0; count < heading_lines; ++count) {
    read_line_or_fail(streams.field(), streams.transfer, line_width);
  }
}

}  // namespace cavmap
