#include "reader/t7_table.h"

#include <vector>

namespace cavmap {
namespace {

constexpr RowLayout t7_rows = {"T7 file", "T7 field table, lengths in cm", 4, 0, 1, 3, false};

// What each header line must hold, for the message that names the first one that does not.
constexpr const char* header_line_rules[] = {
    "Line 1 of the T7 file must hold z min, z max and the number of z increments.",
    "Line 2 of the T7 file must hold the frequency in MHz.",
    "Line 3 of the T7 file must hold r min, r max and the number of r increments.",
};

constexpr int header_lines = 3;
constexpr std::size_t row_values = 4;
// The rows that must follow a header with a fault for the file to count as a T7 file, and
// the lines looked at for them.
constexpr int rows_looked_for = 3;
constexpr int lines_looked_at = 10;

// Two numbers and a whole number of increments.
struct Side {
  DecimalNumber first;
  DecimalNumber last;
  std::int64_t increments;
};

// The numbers of the next line: exactly `count`, and nothing else but a comment.
std::optional<std::vector<DecimalNumber>> line_numbers(LineSource& lines, std::size_t count) {
  if (!lines.next()) return std::nullopt;
  return read_numbers(lines, count);
}

std::optional<Side> side_of(LineSource& lines) {
  const auto numbers = line_numbers(lines, 3);
  if (!numbers || !(*numbers)[2].is_integer()) return std::nullopt;
  return Side{(*numbers)[0], (*numbers)[1], (*numbers)[2].integer()};
}

}  // namespace

T7Header read_t7_header(LineSource& lines) {
  const std::optional<Side> z = side_of(lines);
  if (!z) return {std::nullopt, 1};
  const auto frequency = line_numbers(lines, 1);
  if (!frequency) return {std::nullopt, 2};
  const std::optional<Side> r = side_of(lines);
  if (!r) return {std::nullopt, 3};
  Rectangle rectangle;
  rectangle.z_min = z->first;
  rectangle.z_max = z->last;
  rectangle.z_increments = z->increments;
  rectangle.r_min = r->first;
  rectangle.r_max = r->last;
  rectangle.r_increments = r->increments;
  rectangle.frequency = (*frequency)[0];
  return {rectangle, 0};
}

bool is_t7_header(const T7Header& header) {
  return header.rectangle && header.rectangle->z_increments >= 1 &&
         header.rectangle->r_increments >= 1;
}

bool looks_like_t7_file(LineSource& lines) {
  for (int line = 0; line < header_lines; ++line) {
    if (!lines.next()) return false;
    const std::optional<std::size_t> count = count_numbers(lines);
    if (!count || *count == 0) return false;
  }
  int rows = 0;
  for (int line = 0; line < lines_looked_at && rows < rows_looked_for && lines.next(); ++line) {
    const std::optional<std::size_t> count = count_numbers(lines);
    if (!count) return false;
    if (*count == 0) continue;  // a line of blanks or a comment
    if (*count != row_values) return false;
    ++rows;
  }
  return rows > 0;
}

bool read_t7_table(Streams& streams, ReaderConsole console, ParameterTable& parameters,
                   FieldGrid& grid, TableDescription& description) {
  LineSource lines(streams);
  const T7Header header = read_t7_header(lines);
  if (!header.rectangle) {
    console.refuse(RefusalCause::table_header, {header_line_rules[header.faulty_line - 1]});
    return false;
  }
  const Rectangle& rectangle = *header.rectangle;
  if (!check_rectangle(console, rectangle, t7_rows)) return false;
  description.length_unit = LengthUnit::cm;
  description.frequency_mhz = rectangle.frequency->nearest_float();
  return read_rectangle_table(lines, console, rectangle, t7_rows, parameters, grid);
}

}  // namespace cavmap
