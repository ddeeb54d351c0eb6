#include "check/report/summary.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>

#include "check/report/report_text.h"
#include "check/report/shape_lines.h"
#include "check/report/transverse_report.h"
#include "check/report/verdict.h"

namespace cavmap {
namespace {

// The figures of a row, each with its console heading, its CSV heading, and the
// significant digits it is written with: about as many as the report gives it, which is
// all the single-precision map holds.
struct Figure {
  std::string_view heading;
  std::string_view csv_heading;
  std::optional<double> SummaryRow::*value;
  int significant;
};
constexpr std::array<Figure, 9> figures{{
    {"EMAX MV/m", "EMAX (MV/m)", &SummaryRow::emax, 7},
    {"V0 MV", "V0 (MV)", &SummaryRow::v0, 7},
    {"E0 MV/m", "E0 (MV/m)", &SummaryRow::e0, 6},
    {"f MHz", "frequency (MHz)", &SummaryRow::frequency, 7},
    {"T", "T", &SummaryRow::transit_time, 6},
    {"crest deg", "crest phase (deg)", &SummaryRow::phase, 6},
    {"beam rms", "tracker-view rms in the beam region (of EMAX)", &SummaryRow::beam_rms, 3},
    {"kick+90 MeV/cm", "RF kick at +90 deg (MeV per cm of offset)", &SummaryRow::kick_plus_90, 5},
    {"f+90 m", "focal length at +90 deg (m)", &SummaryRow::focal_length_plus_90, 4},
}};
// Last, for a map checked with the other half of its cell: the join's jump and the phase of
// the map's element, after the map it pairs with.
constexpr std::array<Figure, 2> pair_figures{{
    {"join", "join jump (of EMAX)", &SummaryRow::join_jump, 3},
    {"element deg", "element phase (deg)", &SummaryRow::element_phase, 6},
}};

std::string figure_text(const SummaryRow& row, const Figure& figure) {
  const std::optional<double>& value = row.*figure.value;
  return value ? plain_decimal(*value, figure.significant) : std::string();
}

std::string side_text(const SummaryRow& row) {
  return row.side ? std::to_string(*row.side) : std::string();
}

std::string joined_causes(const SummaryRow& row) {
  std::string text;
  for (const std::string& cause : row.causes) {
    if (!text.empty()) text += "; ";
    text += cause;
  }
  return text;
}

// The characters of UTF-8 text, for aligning columns: every byte but a continuation byte.
std::size_t width_of(std::string_view text) {
  std::size_t width = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
  }
  return width;
}

// The console's columns of one row, or of the heading: the map, the table, the side, the
// table's shape, the figures; the verdict follows unaligned.
constexpr std::size_t leading_columns = 5;
constexpr std::size_t pairs_with_column = leading_columns + figures.size();
constexpr std::size_t aligned_columns = pairs_with_column + 1 + pair_figures.size();

std::array<std::string, aligned_columns> console_cells(const SummaryRow& row) {
  std::array<std::string, aligned_columns> cells{row.map, row.table, side_text(row),
                                                 row.table_shape, row.frequency_from};
  for (std::size_t i = 0; i < figures.size(); ++i) {
    cells[leading_columns + i] = figure_text(row, figures[i]);
  }
  cells[pairs_with_column] = row.pairs_with;
  for (std::size_t i = 0; i < pair_figures.size(); ++i) {
    cells[pairs_with_column + 1 + i] = figure_text(row, pair_figures[i]);
  }
  for (std::string& cell : cells) {
    if (cell.empty()) cell.assign(1, '-');
  }
  return cells;
}

std::string verdict_text(const SummaryRow& row) {
  if (!row.verdict_line.empty()) return row.verdict_line;
  const std::string causes = joined_causes(row);
  return causes.empty() ? row.verdict : row.verdict + ": " + causes;
}

std::string counted(std::size_t count, std::string_view what) {
  return std::to_string(count) + " " + std::string(what);
}

// A CSV field: in double quotes, with its own quotes doubled, when it holds a separator, a
// quote or a line end.
std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

// One line of CSV, ended by CR LF as RFC 4180 has it.
std::string csv_line(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line.push_back(',');
    line.append(csv_field(fields[i]));
  }
  line.append("\r\n");
  return line;
}

}  // namespace

SummaryRow summary_row(const Report& report) {
  SummaryRow row;
  row.map = report.map_name;
  row.status = report.finding_count() == 0 ? 0 : 3;
  row.table = report.table_name;
  row.side = report.side;
  row.table_shape = shape_summary(report.shape);
  const DrivingFigures& driving = report.driving;
  row.emax = driving.emax;
  row.v0 = driving.v0_mv;
  row.e0 = driving.e0_mv_per_m;
  row.frequency = driving.frequency_mhz;
  if (driving.frequency_mhz) row.frequency_from = driving.frequency_from;
  const DriveFigures& half = driving.drive.half;
  if (half.crest && half.crest->gains) {
    row.transit_time = half.crest->transit_time_factor;
    row.phase = half.crest->crest_phase_deg;
  }
  if (report.tracker_view.beam_nodes > 0) row.beam_rms = report.tracker_view.rms_beam;
  row.kick_plus_90 = transverse_summary_kick(report.transverse);
  row.focal_length_plus_90 = transverse_summary_focal_length(report.transverse);
  row.verdict = report.verdict;
  row.not_verified = not_verified_column(report.not_verified);
  row.causes = finding_texts(report);
  // The report's last line without its "verdict: ".
  constexpr std::string_view verdict_prefix = "verdict: ";
  const std::string line = verdict_line(report);
  if (line.starts_with(verdict_prefix)) row.verdict_line = line.substr(verdict_prefix.size());
  return row;
}

std::string plain_decimal(double value, int significant) {
  if (!std::isfinite(value)) return {};
  if (value == 0) return "0";
  // Rounded once, in scientific notation ("-1.234560e+01"), by the C library's exact
  // conversion (the browser build's C++ library has no to_chars with a precision); its
  // digits are then placed around the decimal point.
  char buffer[64];
  const int length = std::snprintf(buffer, sizeof buffer, "%.*e", significant - 1, value);
  const std::string_view scientific(buffer, static_cast<std::size_t>(std::max(length, 0)));
  const std::size_t e = scientific.find('e');
  std::string digits;
  for (const char c : scientific.substr(0, e)) {
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  std::string_view exponent = scientific.substr(e + 1);
  if (exponent.front() == '+') exponent.remove_prefix(1);
  int power = 0;
  std::from_chars(exponent.data(), exponent.data() + exponent.size(), power);

  std::string text = value < 0 ? "-" : "";
  if (power >= 0) {
    const std::size_t whole = static_cast<std::size_t>(power) + 1;
    if (digits.size() < whole) digits.append(whole - digits.size(), '0');
    text.append(digits, 0, whole);
    digits.erase(0, whole);
  } else {
    text.append("0");
    digits.insert(0, static_cast<std::size_t>(-power - 1), '0');
  }
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  if (!digits.empty()) text.append(".").append(digits);
  return text;
}

std::string summary_text(const std::vector<SummaryRow>& rows) {
  std::size_t without_findings = 0;
  std::size_t with_findings = 0;
  std::size_t bad_input = 0;
  for (const SummaryRow& row : rows) {
    if (row.status == 0) {
      ++without_findings;
    } else if (row.status == 3) {
      ++with_findings;
    } else {
      ++bad_input;
    }
  }
  std::string counts;
  for (const auto& [count, what] : {std::pair{without_findings, "without findings"},
                                    std::pair{with_findings, "with findings"},
                                    std::pair{bad_input, "bad input"}}) {
    if (count == 0) continue;
    counts += (counts.empty() ? ": " : ", ") + counted(count, what);
  }
  std::string text = "summary of " + counted(rows.size(), rows.size() == 1 ? "map" : "maps") +
                     counts + "\n";

  std::array<std::string, aligned_columns> heading{"map", "table", "side", "table shape",
                                                   "f from"};
  for (std::size_t i = 0; i < figures.size(); ++i) {
    heading[leading_columns + i] = figures[i].heading;
  }
  heading[pairs_with_column] = "pairs with";
  for (std::size_t i = 0; i < pair_figures.size(); ++i) {
    heading[pairs_with_column + 1 + i] = pair_figures[i].heading;
  }
  // The columns of a cell of two maps only where some map of the scan is paired.
  const bool any_pair = std::any_of(rows.begin(), rows.end(),
                                    [](const SummaryRow& row) { return !row.pairs_with.empty(); });
  const std::size_t shown_columns = any_pair ? aligned_columns : pairs_with_column;
  std::vector<std::array<std::string, aligned_columns>> lines{heading};
  std::vector<std::string> verdicts{"verdict"};
  for (const SummaryRow& row : rows) {
    lines.push_back(console_cells(row));
    verdicts.push_back(verdict_text(row));
  }
  std::array<std::size_t, aligned_columns> widths{};
  for (const auto& cells : lines) {
    for (std::size_t i = 0; i < aligned_columns; ++i) {
      widths[i] = std::max(widths[i], width_of(cells[i]));
    }
  }
  for (std::size_t line = 0; line < lines.size(); ++line) {
    for (std::size_t i = 0; i < shown_columns; ++i) {
      const std::string& cell = lines[line][i];
      const std::string padding(widths[i] - width_of(cell), ' ');
      // The words read from the left, the numbers from the right.
      text += i < 2 || i == 3 || i == 4 || i == pairs_with_column ? cell + padding : padding + cell;
      text += "  ";
    }
    text += verdicts[line] + "\n";
  }
  return text;
}

std::string summary_csv(const std::vector<SummaryRow>& rows) {
  std::vector<std::string> heading{"map", "table", "side", "table shape", "frequency from"};
  for (const Figure& figure : figures) heading.emplace_back(figure.csv_heading);
  heading.insert(heading.end(), {"verdict", "causes", "not verified", "pairs with"});
  for (const Figure& figure : pair_figures) heading.emplace_back(figure.csv_heading);
  std::string text = csv_line(heading);
  for (const SummaryRow& row : rows) {
    std::vector<std::string> fields{row.map, row.table, side_text(row), row.table_shape,
                                    row.frequency_from};
    for (const Figure& figure : figures) fields.push_back(figure_text(row, figure));
    fields.push_back(row.verdict);
    fields.push_back(joined_causes(row));
    fields.push_back(row.not_verified);
    fields.push_back(row.pairs_with);
    for (const Figure& figure : pair_figures) fields.push_back(figure_text(row, figure));
    text += csv_line(fields);
  }
  return text;
}

}  // namespace cavmap
