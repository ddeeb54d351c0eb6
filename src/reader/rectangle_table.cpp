#include "reader/rectangle_table.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "reader/loading_report.h"
#include "reader/mesh_report.h"

namespace cavmap {
namespace {

constexpr const char* too_few_increments = " R increments: each must be 1 or more.";
constexpr const char* no_length = " gives no length in z: Zmin = Zmax =";
constexpr const char* no_radius = " gives no length in r: Rmin = Rmax =";
constexpr const char* too_many_nodes = " has more nodes than a run can count.";
constexpr const char* beyond_single_precision =
    " gives a corner beyond the range of single precision.";

constexpr const char* ends_early = " ends after";
constexpr const char* of_its = " of its";
constexpr const char* nodes = " nodes.";
constexpr const char* too_few_values = "too few values.";
constexpr const char* not_a_number = " is not a number.";
constexpr const char* null_value = "two commas with no value between.";
constexpr const char* unreadable = "the file cannot be read.";
constexpr const char* off_grid = "Z or R is off its grid line.";
constexpr const char* off_grid_advice =
    "The rows must run z fastest, from Zmin and Rmin by the increments.";
constexpr std::size_t shown_token_length = 24;

// A row's Z and R may lie off its node's grid lines by up to a tenth of a spacing: the
// solver prints them to six or seven digits.
constexpr double grid_line_tolerance = 0.1;

constexpr int millimetre_shift = -1;  // a length in mm is a tenth of the number in cm

// A count as a console integer, held within the 32-bit range.
float in_centimetres(const DecimalNumber& length, bool millimetres) {
  return length.nearest_float(millimetres ? millimetre_shift : 0);
}

std::int64_t node_total(const Rectangle& rectangle) {
  return (rectangle.z_increments + 1) * (rectangle.r_increments + 1);
}

void place_on_grid(const Rectangle& rectangle, ParameterTable& parameters, FieldGrid& grid) {
  Index& index = grid.INDEX;
  index.ZMIN = in_centimetres(rectangle.z_min, rectangle.millimetres);
  index.ZMAX = in_centimetres(rectangle.z_max, rectangle.millimetres);
  index.RMIN = in_centimetres(rectangle.r_min, rectangle.millimetres);
  index.RMAX = in_centimetres(rectangle.r_max, rectangle.millimetres);
  // The header's parameters say the same, as an SHY header would.
  parameters.store(54, index.ZMIN);
  parameters.store(55, index.ZMAX);
  parameters.store(56, index.RMIN);
  parameters.store(57, index.RMAX);
  index.KMIN = 1;
  index.KMAX = static_cast<std::int32_t>(rectangle.z_increments + 1);
  index.LMIN = 1;
  index.LMAX = static_cast<std::int32_t>(rectangle.r_increments + 1);
  grid.fit_to_mesh();
}

// The spacing is the length divided by the count of increments, each operation rounded to
// single precision.
float spacing(float first, float last, std::int64_t increments) {
  const float length = last - first;
  return length / static_cast<float>(increments);
}

// The grid lines of the header in double precision and the file's own unit, against which
// the rows' Z and R are checked.
struct GridLines {
  double z_min;
  double dz;
  double r_min;
  double dr;

  explicit GridLines(const Rectangle& rectangle)
      : z_min(rectangle.z_min.nearest_double()),
        dz((rectangle.z_max.nearest_double() - z_min) /
           static_cast<double>(rectangle.z_increments)),
        r_min(rectangle.r_min.nearest_double()),
        dr((rectangle.r_max.nearest_double() - r_min) /
           static_cast<double>(rectangle.r_increments)) {}

  bool holds(double z, double r, std::int32_t K, std::int32_t L) const {
    const double z_line = z_min + (K - 1) * dz;
    const double r_line = r_min + (L - 1) * dr;
    return std::fabs(z - z_line) <= grid_line_tolerance * std::fabs(dz) &&
           std::fabs(r - r_line) <= grid_line_tolerance * std::fabs(dr);
  }
};

// A row that did not read; the advice, when given, is a line of its own after it.
void write_row_fault(ReaderConsole console, const RowLayout& layout, std::int64_t row,
                     std::int64_t line, LineItem detail, const char* advice = nullptr) {
  if (advice == nullptr) {
    console.refuse(RefusalCause::table_rows,
                   {"Row", saturated_int32(row), " of the ", layout.table_name, ", line",
                    saturated_int32(line), ": ", detail});
    return;
  }
  console.refuse(RefusalCause::table_rows,
                 {"Row", saturated_int32(row), " of the ", layout.table_name, ", line",
                  saturated_int32(line), ": ", detail},
                 {advice});
}

// The message for a row that did not read; row counts from 1.
void report_row(ReaderConsole console, const RowLayout& layout, const RowRead& read,
                std::int64_t row, std::int64_t total) {
  switch (read.outcome) {
    case RowOutcome::read:
      return;
    case RowOutcome::end_of_table:
      console.refuse(RefusalCause::table_rows,
                     {"The ", layout.table_name, ends_early, saturated_int32(row - 1), of_its,
                      saturated_int32(total), nodes});
      return;
    case RowOutcome::too_few_values:
      write_row_fault(console, layout, row, read.line, too_few_values);
      return;
    case RowOutcome::not_a_number: {
      std::string shown = "\"";
      for (const char c : std::string_view(read.token).substr(0, shown_token_length)) {
        // A CR written as it stands would send a terminal back to the start of the line
        // and hide the message under what follows it.
        if (c == '\r') {
          shown.append("\\r");
        } else {
          shown.push_back(c);
        }
      }
      if (read.token_cut || read.token.size() > shown_token_length) shown.append("...");
      shown.append("\"").append(not_a_number);
      write_row_fault(console, layout, row, read.line, shown);
      return;
    }
    case RowOutcome::null_value:
      write_row_fault(console, layout, row, read.line, null_value);
      return;
    case RowOutcome::unreadable:
      write_row_fault(console, layout, row, read.line, unreadable);
      return;
  }
}

// Row i (from 0) is node K = 1 + i mod (nz + 1), L = 1 + i div (nz + 1). Stores ER, EZ and
// HPHI of every row, writes the diagnostic line of node (1, 109) and finds EMAX, the on-axis
// EZ of largest magnitude with its sign, the earlier one on equal magnitudes.
bool load_rows(LineSource& lines, ReaderConsole console, const Rectangle& rectangle,
               const RowLayout& layout, FieldGrid& grid) {
  const std::int64_t z_nodes = rectangle.z_increments + 1;
  const std::int64_t total = node_total(rectangle);
  const GridLines grid_lines(rectangle);
  RowReader rows(lines);
  std::array<DecimalNumber, 6> values;
  const std::span<DecimalNumber> row_values(values.data(), static_cast<std::size_t>(layout.values));
  grid.EMAX = 0.0f;
  for (std::int64_t i = 0; i < total; ++i) {
    const RowRead read = rows.read(row_values);
    if (read.outcome != RowOutcome::read) {
      report_row(console, layout, read, i + 1, total);
      return false;
    }
    const auto K = static_cast<std::int32_t>(1 + i % z_nodes);
    const auto L = static_cast<std::int32_t>(1 + i / z_nodes);
    if (layout.coordinates &&
        !grid_lines.holds(values[0].nearest_double(), values[1].nearest_double(), K, L)) {
      write_row_fault(console, layout, i + 1, read.first_line, off_grid, off_grid_advice);
      return false;
    }
    const float EZ = values[static_cast<std::size_t>(layout.ez)].nearest_float();
    store_node(console, grid, i + 1, L, K,
               values[static_cast<std::size_t>(layout.er)].nearest_float(), EZ,
               values[static_cast<std::size_t>(layout.h)].nearest_float());
    track_emax(grid, L, EZ);
  }
  return true;
}

}  // namespace

bool check_rectangle(ReaderConsole console, const Rectangle& rectangle, const RowLayout& layout) {
  if (rectangle.z_increments < 1 || rectangle.r_increments < 1) {
    console.refuse(RefusalCause::table_header,
                   {"The ", layout.table_name, " has", saturated_int32(rectangle.z_increments),
                    " Z and", saturated_int32(rectangle.r_increments), too_few_increments});
    return false;
  }
  // A row number and every node number must be a 32-bit integer.
  constexpr std::int64_t countable = std::numeric_limits<std::int32_t>::max();
  if (rectangle.z_increments >= countable || rectangle.r_increments >= countable ||
      (rectangle.z_increments + 1) > countable / (rectangle.r_increments + 1)) {
    console.refuse(RefusalCause::table_header, {"The ", layout.table_name, too_many_nodes});
    return false;
  }
  // Every grid position divides by the spacings, which a side of zero length makes zero,
  // and an infinite one makes no number at all.
  const float z_min = in_centimetres(rectangle.z_min, rectangle.millimetres);
  const float z_max = in_centimetres(rectangle.z_max, rectangle.millimetres);
  const float r_min = in_centimetres(rectangle.r_min, rectangle.millimetres);
  const float r_max = in_centimetres(rectangle.r_max, rectangle.millimetres);
  if (!std::isfinite(z_min) || !std::isfinite(z_max) || !std::isfinite(r_min) ||
      !std::isfinite(r_max)) {
    console.refuse(RefusalCause::table_header,
                   {"The ", layout.table_name, beyond_single_precision});
    return false;
  }
  if (z_min == z_max) {
    console.refuse(RefusalCause::table_header, {"The ", layout.table_name, no_length, z_min});
    return false;
  }
  if (r_min == r_max) {
    console.refuse(RefusalCause::table_header, {"The ", layout.table_name, no_radius, r_min});
    return false;
  }
  return true;
}

bool read_rectangle_table(LineSource& lines, ReaderConsole console, const Rectangle& rectangle,
                          const RowLayout& layout, ParameterTable& parameters, FieldGrid& grid) {
  console.line({layout.format_line});
  place_on_grid(rectangle, parameters, grid);
  check_capacity(console, grid);
  report_mesh(console, grid.INDEX);

  write_loading_announcement(console);
  Index& index = grid.INDEX;
  index.DZ = spacing(index.ZMIN, index.ZMAX, rectangle.z_increments);
  index.DR = spacing(index.RMIN, index.RMAX, rectangle.r_increments);
  if (!load_rows(lines, console, rectangle, layout, grid)) return false;
  write_done_reading(console);
  return true;
}

}  // namespace cavmap
