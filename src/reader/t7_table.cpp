#include "reader/t7_table.h"

#include <vector>

namespace cavmap {
namespace {

constexpr RowLayout t7_rows = {"T7 file", "T7 field table, lengths in cm", 4, 0, 1, 3, false};

// Two numbers and a whole number of increments, at least 1.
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
  if (!numbers || !(*numbers)[2].is_integer() || (*numbers)[2].integer() < 1) {
    return std::nullopt;
  }
  return Side{(*numbers)[0], (*numbers)[1], (*numbers)[2].integer()};
}

}  // namespace

std::optional<Rectangle> read_t7_header(LineSource& lines) {
  const std::optional<Side> z = side_of(lines);
  if (!z) return std::nullopt;
  const auto frequency = line_numbers(lines, 1);
  if (!frequency) return std::nullopt;
  const std::optional<Side> r = side_of(lines);
  if (!r) return std::nullopt;
  Rectangle rectangle;
  rectangle.z_min = z->first;
  rectangle.z_max = z->last;
  rectangle.z_increments = z->increments;
  rectangle.r_min = r->first;
  rectangle.r_max = r->last;
  rectangle.r_increments = r->increments;
  rectangle.frequency = (*frequency)[0];
  return rectangle;
}

bool read_t7_table(Streams& streams, Console& console, ParameterTable& parameters, FieldGrid& grid,
                   TableDescription& description) {
  LineSource lines(streams);
  const std::optional<Rectangle> rectangle = read_t7_header(lines);
  if (!rectangle || !check_rectangle(console, *rectangle, t7_rows)) return false;
  description.length_unit = LengthUnit::cm;
  description.frequency_mhz = rectangle->frequency->nearest_float();
  return read_rectangle_table(lines, console, *rectangle, t7_rows, parameters, grid);
}

}  // namespace cavmap
