/*
 * Reads an SF7 table by walking its header strictly forwards, line by line, and then leaving the
 * rows to the reader shared by tables on a rectangle. One LineSource serves both stages, so the
 * rows are taken from just after the units line. The header becomes a Rectangle whose lengths stay
 * in the file's own unit, with a flag for millimetres, and a RowLayout says which columns hold the
 * fields. The first fault writes its message and ends the reading with false.
 */
#include "reader/sf7_table.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "reader/rectangle_table.h"
#include "reader/value_lines.h"

namespace cavmap {
namespace {

constexpr std::string_view title = "Electromagnetic fields for a rectangular area with corners at:";
constexpr std::string_view lower_corner_label = "(Zmin,Rmin)";
constexpr std::string_view upper_corner_label = "(Zmax,Rmax)";
constexpr std::string_view increments_label = "Z and R increments:";
// The order matters: check_units picks the expected unit by position in this list, and the layout
// in read_sf7_table names the same positions for Ez, Er and H.
constexpr std::array<std::string_view, 6> columns = {"Z", "R", "Ez", "Er", "|E|", "H"};
constexpr std::string_view heading_word = "Z";  // the first word of the column heading

constexpr const char* lower_corner_line = "(Zmin,Rmin) = (zmin,rmin)";
constexpr const char* upper_corner_line = "(Zmax,Rmax) = (zmax,rmax)";
constexpr const char* increments_line = "Z and R increments: nz nr";
constexpr const char* heading_line = "Z R Ez Er |E| H";
constexpr const char* units_line = "(cm) (cm) (MV/m) (MV/m) (MV/m) (A/m)";

constexpr const char* table_name = "SF7 table";
constexpr const char* ends_before = "The SF7 table ends before its line ";
constexpr const char* is_not = " of the SF7 table is not ";
constexpr const char* columns_found = "The SF7 table has the columns ";
constexpr const char* only_rf_tables = "Only RF field tables with columns Z R Ez Er |E| H convert.";
constexpr const char* no_unit = "The SF7 table's units line gives no unit for ";
constexpr std::size_t shown_text_length = 40;

constexpr std::string_view centimetres = "(cm)";
constexpr std::string_view millimetres = "(mm)";
constexpr std::string_view field_unit = "(MV/m)";
constexpr std::string_view magnetic_unit = "(A/m)";

constexpr const char* in_centimetres = "SF7 field table, lengths in cm";
constexpr const char* in_millimetres = "SF7 field table, lengths in mm, converted to cm";

std::string shown(std::string_view text) {
  // A text of exactly 40 characters is shown whole; one of 41 is cut to its first 40 and gets
  // three dots.
  if (text.size() <= shown_text_length) return std::string(text);
  std::string cut(text.substr(0, shown_text_length));
  cut.append("...");
  return cut;
}

// "(Zmin,Rmin) = (a,b)": the label, "=", and two numbers in parentheses, read from the line
// begun last.
std::optional<std::pair<DecimalNumber, DecimalNumber>> corner_of(LineSource& lines,
                                                                 std::string_view label) {
  lines.skip_blanks();
  if (!lines.take(label)) return std::nullopt;
  lines.skip_blanks();
  if (!lines.take("=")) return std::nullopt;
  lines.skip_blanks();
  if (!lines.take("(")) return std::nullopt;
  const auto numbers = read_numbers(lines, 2, ')');
  if (!numbers) return std::nullopt;
  // The first number is the Z of the corner and the second its R, as read_header relies on.
  return std::pair{(*numbers)[0], (*numbers)[1]};
}

// "Z and R increments: nz nr", two whole numbers, read from the line begun last.
std::optional<std::pair<std::int64_t, std::int64_t>> increments_of(LineSource& lines) {
  lines.skip_blanks();
  if (!lines.take(increments_label)) return std::nullopt;
  const auto numbers = read_numbers(lines, 2);
  // A fraction in either place makes the line count as not the increments line. Zero and negative
  // counts are left to check_rectangle, which refuses counts below 1.
  if (!numbers || !(*numbers)[0].is_integer() || !(*numbers)[1].is_integer()) {
    return std::nullopt;
  }
  return std::pair{(*numbers)[0].integer(), (*numbers)[1].integer()};
}

// Reads the header lines one after another; each fault writes its message.
class HeaderReader {
 public:
  HeaderReader(LineSource& lines, ReaderConsole console) : lines_(lines), console_(console) {}

  bool find_title() {
    // The banner may have any number of lines; without a title the search runs on until no line is
    // left.
    while (lines_.next(line_)) {
      if (is_sf7_title(line_.text)) return true;
    }
    console_.refuse(RefusalCause::table_header, {ends_before, std::string(title)});
    return false;
  }

  // Begins the next line, or writes that the table ends before the line `what`.
  bool next(const char* what) {
    // Only begins the line, leaving its characters in `lines_` for corner_of or increments_of to
    // take piece by piece; next_text puts the line in `line_` instead.
    if (lines_.next()) return true;
    console_.refuse(RefusalCause::table_header, {ends_before, what});
    return false;
  }
  // The same, the next line read as text.
  bool next_text(const char* what) {
    if (lines_.next(line_)) return true;
    console_.refuse(RefusalCause::table_header, {ends_before, what});
    return false;
  }

  void not_the_line(const char* what) {
    // The line number is held to the 32-bit range before it is narrowed. It is asked of `lines_`
    // now, so this must be called before another line is begun.
    const auto number = static_cast<std::int32_t>(
        std::min<std::int64_t>(lines_.number(), std::numeric_limits<std::int32_t>::max()));
    console_.refuse(RefusalCause::table_header, {"Line", number, is_not, what});
  }

  // The column heading is the first line whose first word is Z.
  bool find_heading() {
    do {
      if (!next_text(heading_line)) return false;
    } while (words_of(line_.text).empty() || words_of(line_.text).front() != heading_word);
    const std::vector<std::string_view> words = words_of(line_.text);
    // The sizes are compared first because std::equal runs for the length of `words` and would
    // read past the end of `columns` on a longer heading.
    if (words.size() == columns.size() && std::equal(words.begin(), words.end(), columns.begin())) {
      return true;
    }
    // The words are joined again with single blanks, so wide gaps between columns do not use up
    // the 40 characters shown.
    std::string found;
    for (const std::string_view word : words) {
      if (!found.empty()) found.push_back(' ');
      found.append(word);
    }
    console_.refuse(RefusalCause::table_header, {columns_found, shown(found)}, {only_rf_tables});
    return false;
  }

  // The unit of each column; lengths in cm or mm, the same for Z and R. Sets `in_mm`.
  bool check_units(bool& in_mm) {
    // Works on the line that next_text read last, which must be the units line. Words after the
    // sixth are not looked at.
    const std::vector<std::string_view> units = words_of(line_.text);
    for (std::size_t column = 0; column < columns.size(); ++column) {
      if (column >= units.size()) {
        console_.refuse(RefusalCause::table_header, {no_unit, std::string(columns[column]), "."});
        return false;
      }
      const std::string_view unit = units[column];
      std::string expected;
      if (column == 0) {
        if (unit == centimetres || unit == millimetres) continue;
        expected.append(centimetres).append(" or ").append(millimetres);
      } else if (column == 1) {
        // Z's unit has already passed, so R needs only to equal it. With "(mm) (cm)" the message
        // says that R is in (cm), not in (mm) like Z.
        if (unit == units[0]) continue;
        expected.append(units[0]).append(" like Z");
      } else {
        // Column 5 is H, in A/m; columns 2 to 4 are Ez, Er and |E|, all in MV/m.
        const std::string_view wanted = column == 5 ? magnetic_unit : field_unit;
        if (unit == wanted) continue;
        expected = std::string(wanted);
      }
      console_.refuse(RefusalCause::table_header,
                      {"The SF7 table gives ", std::string(columns[column]), " in ", shown(unit),
                       ", not in ", expected, "."});
      return false;
    }
    // Set only once all six units have passed, so a refused line leaves the caller's flag as it
    // was.
    in_mm = units[0] == millimetres;
    return true;
  }

 private:
  LineSource& lines_;
  ReaderConsole console_;
  TextLine line_;
};

// The calls must follow the order of the lines in the file, since each one moves `lines` on.
// Whenever this returns nothing, the message has already been written, so the caller adds none.
std::optional<Rectangle> read_header(LineSource& lines, ReaderConsole console) {
  HeaderReader header(lines, console);
  Rectangle rectangle;
  if (!header.find_title()) return std::nullopt;

  if (!header.next(lower_corner_line)) return std::nullopt;
  const auto lower = corner_of(lines, lower_corner_label);
  if (!lower) {
    header.not_the_line(lower_corner_line);
    return std::nullopt;
  }
  if (!header.next(upper_corner_line)) return std::nullopt;
  const auto upper = corner_of(lines, upper_corner_label);
  if (!upper) {
    header.not_the_line(upper_corner_line);
    return std::nullopt;
  }
  if (!header.next(increments_line)) return std::nullopt;
  const auto increments = increments_of(lines);
  if (!increments) {
    header.not_the_line(increments_line);
    return std::nullopt;
  }
  if (!header.find_heading()) return std::nullopt;
  if (!header.next_text(units_line)) return std::nullopt;
  if (!header.check_units(rectangle.millimetres)) return std::nullopt;

  rectangle.z_min = lower->first;
  rectangle.r_min = lower->second;
  rectangle.z_max = upper->first;
  rectangle.r_max = upper->second;
  // These count steps, not nodes: 200 and 50 stand for 201 by 51 nodes, or 10251 rows.
  rectangle.z_increments = increments->first;
  rectangle.r_increments = increments->second;
  return rectangle;
}

}  // namespace

bool is_sf7_title(std::string_view line) {
  // Apart from the ends, the line must match the title exactly, including case and inner blanks.
  return trimmed(line) == title;
}

bool read_sf7_table(Streams& streams, ReaderConsole console, ParameterTable& parameters,
                    FieldGrid& grid, TableDescription& description) {
  LineSource lines(streams);
  const std::optional<Rectangle> rectangle = read_header(lines, console);
  if (!rectangle) return false;
  // Set as soon as the header is read, so the unit is known even when the rectangle or a row is
  // refused below.
  description.length_unit = rectangle->millimetres ? LengthUnit::mm : LengthUnit::cm;
  // Six values a row, with Ez, Er and H in columns 2, 3 and 5 counted from 0. From a row 0 1 2 3 4
  // 5 the grid gets Ez = 2, Er = 3 and H = 5; the |E| in column 4 must read as a number but is not
  // stored. The final true has Z and R checked against the grid lines.
  const RowLayout layout = {
      table_name, rectangle->millimetres ? in_millimetres : in_centimetres, 6, 2, 3, 5, true};
  if (!check_rectangle(console, *rectangle, layout)) return false;
  return read_rectangle_table(lines, console, *rectangle, layout, parameters, grid);
}

}  // namespace cavmap
