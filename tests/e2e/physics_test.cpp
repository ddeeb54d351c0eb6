// The map of a generated TM011 table against the mode in closed form: every interpolated
// point must lie within the error that bilinear interpolation on the table's mesh allows, and
// the text map must hold the binary map's values to its seven decimals. The maps' record
// must give the mode's EMAX, the table's mesh, the CCELL entries and the map's own mesh.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "e2e/json_value.h"
#include "e2e/run_cavmap.h"
#include "record/sha256.h"
#include "runtime/truncate.h"
#include "tm011_mode.h"

namespace cavmap::testing {
namespace {

namespace mode = cavmap::tm011;

constexpr int map_columns = 39;
constexpr int map_rows = 39;
constexpr int map_planes = 99;
constexpr int points_per_plane = map_columns * map_rows;
constexpr std::size_t map_points = std::size_t{points_per_plane} * map_planes;
constexpr std::size_t binary_record_size = 32;
constexpr std::uint32_t binary_length_word = 24;
constexpr std::size_t field_width = 14;  // a blank, then 13 characters
constexpr std::size_t text_line_size = 6 * field_width + 1;

// The mesh of a generated table: nr x nz nodes from r = 0 to rmax and from zmin to zmax.
struct TableMesh {
  int nr;
  int nz;
  double zmin;
  double zmax;
  double rmax;
  const char* order;  // the coordinate that changes fastest between records
  const char* format = "shy";
  const char* units = "cm";  // of an SF7 table's lengths
};

struct PhysicsCase {
  const char* story;
  TableMesh mesh;
  int side;            // ISIDE as typed: 1 upstream, -1 downstream
  const char* offset;  // the dipole offset as typed, in cm
};

// Failure messages name the case by its story.
void PrintTo(const PhysicsCase& c, std::ostream* out) {
  *out << c.story;
}

std::string shortest(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return {text, end};
}

// Runs cavmap_fieldgen; returns its exit status.
int generate_table(const fs::path& file, const TableMesh& mesh) {
  std::vector<std::string> args = {"--format", mesh.format, "--order",
                                   mesh.order, "--output",  file.string()};
  if (std::string_view(mesh.format) == "sf7") {
    args.push_back("--units");
    args.push_back(mesh.units);
  }
  const std::pair<const char*, std::string> values[] = {{"--nr", std::to_string(mesh.nr)},
                                                        {"--nz", std::to_string(mesh.nz)},
                                                        {"--zmin", shortest(mesh.zmin)},
                                                        {"--zmax", shortest(mesh.zmax)},
                                                        {"--rmax", shortest(mesh.rmax)}};
  for (const auto& [option, value] : values) {
    args.push_back(option);
    args.push_back(value);
  }
  return run_fieldgen(args);
}

using Record = std::array<float, 6>;  // EX, EY, EZ, BX, BY, BZ

struct ConvertedMap {
  int fieldgen_status = -1;
  RunResult run;
  bool framed = true;  // every binary record carries the length word 24 at both ends
  std::vector<Record> records;
  std::string text;
  std::string record;  // cell.txt.bfm.json
  std::string table;   // the bytes of cell.txt
};

ConvertedMap convert(const PhysicsCase& c) {
  ScratchDir dir;
  ConvertedMap map;
  map.fieldgen_status = generate_table(dir / "cell.txt", c.mesh);
  if (map.fieldgen_status != 0) return map;
  map.run = run_cavmap(dir.path(),
                       std::string("cell.txt\n") + std::to_string(c.side) + "\n" + c.offset + "\n");
  const std::string binary = file_contents(dir / "cell.txt.bfm");
  map.framed = binary.size() % binary_record_size == 0;
  for (std::size_t at = 0; at + binary_record_size <= binary.size(); at += binary_record_size) {
    std::uint32_t head = 0;
    std::uint32_t tail = 0;
    Record record;
    std::memcpy(&head, binary.data() + at, 4);
    std::memcpy(record.data(), binary.data() + at + 4, sizeof record);
    std::memcpy(&tail, binary.data() + at + 28, 4);
    map.framed = map.framed && head == binary_length_word && tail == binary_length_word;
    map.records.push_back(record);
  }
  map.text = file_contents(dir / "cell.txt.asc");
  map.record = file_contents(dir / "cell.txt.bfm.json");
  map.table = file_contents(dir / "cell.txt");
  return map;
}

// Each case's map is converted once and shared by the tests of this file.
const ConvertedMap& converted(const PhysicsCase& c) {
  static std::map<std::string, ConvertedMap> maps;
  auto found = maps.find(c.story);
  if (found == maps.end()) found = maps.emplace(c.story, convert(c)).first;
  return found->second;
}

// The point of record n, its plane taken in the order that the side fixes, in double
// precision from the converter's single-precision half-width, offset and z bounds.
struct Point {
  double x;
  double y;
  double z;
};

struct MapGeometry {
  double XAPER;
  double YOFF;
  double ZMIN;
  double ZMAX;
  int side;

  Point point(std::size_t n) const {
    const int column = static_cast<int>(n % map_columns) + 1;
    const int row = static_cast<int>(n / map_columns % map_rows);
    const int place = static_cast<int>(n / points_per_plane);
    const int plane = side == 1 ? map_planes - place : place + 1;
    // XMIN + XSTEP (column - 1) with XMIN = -XAPER and XSTEP = 2 XAPER / 38, written so that
    // the middle column and row lie exactly on the axis; the offset enters y once.
    return {XAPER * (column - 20) / 19.0, XAPER * (row - 19) / 19.0 + YOFF,
            ZMIN + (ZMAX - ZMIN) * (plane - 1) / 98.0};
  }
};

// How close the map must come to the mode.
//
// The converter interpolates each cylindrical component f(r, z) bilinearly between the four
// table nodes of the point's cell, dr by dz. That is linear interpolation along r of linear
// interpolations along z. Linear interpolation over a spacing h errs by at most
// (h^2 / 8) max|f''|, and a convex combination of errors is no larger than the largest, so
//   |f - bilinear f| <= (dr^2 / 8) max|f_rr| + (dz^2 / 8) max|f_zz|.
// Every component is A Jn(kr r) g(kz z) with g = cos or sin and n = 0 or 1, so
//   f_rr = A kr^2 Jn''(kr r) g(kz z)  and  f_zz = -A kz^2 Jn(kr r) g(kz z).
// |Jm(x)| <= 1 for every integer m and real x; from Jn' = (Jn-1 - Jn+1) / 2 follows
// Jn'' = (Jn-2 - 2 Jn + Jn+2) / 4, hence |Jn''| <= 1 too, and |f_rr| <= A kr^2,
// |f_zz| <= A kz^2. The transverse components multiply the interpolated Er or Hphi by x / r
// or y / r, at most 1 in magnitude, so they keep the bound of Er or Hphi; BZ is 0 exactly.
//
// Three small terms join that one, each a fraction of the amplitude A:
// - The table gives every value to 6 significant digits (relative 5e-6); an interpolated
//   value is a convex combination of such values, and EMAX is rounded the same way: 1e-5.
// - Single precision: the values read, the fractions and weights, one product and three
//   fused multiply-adds, the division by EMAX and the product with the direction are each
//   rounded by at most FLT_EPSILON / 2 of their size; 16 FLT_EPSILON covers them all.
// - The converter forms the point's coordinates and radius and the node positions in single
//   precision, and takes its spacings as differences of the first two coordinates it reads,
//   so the n-th node sits n times the spacing's error away. The positions differ from the
//   exact ones by at most delta (below). A shift by delta changes A Jn g by at most
//   A (kr + kz) delta (|Jn'| <= 1), and turns the direction x / r by at most 2 delta / r,
//   which |J1(kr r)| <= kr r / 2 makes at most A kr delta: in all 2 A (kr + kz) delta.
// The sum, divided by |EMAX|, bounds each family of components.
struct ErrorBudget {
  double interpolation;  // relative to the amplitude, as each term below
  double table;
  double single;
  double position;

  double bound(double amplitude, double EMAX) const {
    return amplitude * (interpolation + table + single + position) / std::abs(EMAX);
  }
};

constexpr double table_rounding = 5e-6;  // half a unit in the 6th significant digit

struct Expectation {
  MapGeometry geometry;
  double last_radius;  // r of the last radial grid line the interpolation uses (LMAX)
  double last_z;       // z of the last longitudinal one (KMAX)
  double margin_r;
  double margin_z;
  double EMAX;
  ErrorBudget budget;
};

Expectation expectation(const PhysicsCase& c) {
  const TableMesh& mesh = c.mesh;
  const double dr = mesh.rmax / (mesh.nr - 1);
  const double dz = (mesh.zmax - mesh.zmin) / (mesh.nz - 1);
  // The converter's own values, in single precision as it holds them. It takes the spacings
  // of an SHY table from the first two coordinates it reads (the first radial line lies at
  // r = 0), those of a rectangle table from the header: the length over the increments.
  const bool rectangle = std::string_view(mesh.format) != "shy";
  const float DR = rectangle ? static_cast<float>(mesh.rmax) / static_cast<float>(mesh.nr - 1)
                             : static_cast<float>(dr);
  const float DZ = rectangle ? (static_cast<float>(mesh.zmax) - static_cast<float>(mesh.zmin)) /
                                   static_cast<float>(mesh.nz - 1)
                             : static_cast<float>(mesh.zmin + dz) - static_cast<float>(mesh.zmin);
  const float XAPER = static_cast<float>(mesh.rmax) * 0.95f;
  const float ZMIN = static_cast<float>(mesh.zmin);
  const float ZMAX = static_cast<float>(mesh.zmax);
  const float YOFF = std::strtof(c.offset, nullptr);
  const std::int32_t radial_cells = INT(XAPER / DR + 0.1f);
  const std::int32_t longitudinal_cells = INT((ZMAX - ZMIN) / DZ + 0.1f);

  Expectation e{};
  e.geometry = {XAPER, YOFF, ZMIN, ZMAX, c.side};
  e.last_radius = radial_cells * dr;
  e.last_z = mesh.zmin + longitudinal_cells * dz;
  e.margin_r = 0.01 * dr;
  e.margin_z = 0.01 * dz;
  // The signed on-axis Ez of largest magnitude among the nodes on r = 0. The extremes lie on
  // the cavity's walls, and each table below has its nodes there; of the two equal ones of
  // the whole cavity, the converter keeps the first, at the smaller z, as this function does.
  e.EMAX = mode::on_axis_peak_ez(mesh.zmin, mesh.zmax);

  const double kr = mode::kRadialWavenumber;
  const double kz = mode::kLongitudinalWavenumber;
  const double extent =
      std::max({1.0, std::abs(mesh.zmin), std::abs(mesh.zmax), XAPER + std::abs(double{YOFF})});
  const double delta = 16 * FLT_EPSILON * extent + radial_cells * std::abs(DR - dr) +
                       longitudinal_cells * std::abs(DZ - dz);
  e.budget.interpolation = (kr * kr * dr * dr + kz * kz * dz * dz) / 8;
  e.budget.table = 2 * table_rounding;
  e.budget.single = 16 * FLT_EPSILON;
  e.budget.position = 2 * (kr + kz) * delta;
  return e;
}

// Amplitudes of Ez, Er and Hphi (tm011_mode.h).
double ez_amplitude() {
  return mode::kPeakEz;
}
double er_amplitude() {
  return mode::kPeakEz * mode::kLongitudinalWavenumber / mode::kRadialWavenumber;
}
double hphi_amplitude() {
  return mode::kPeakEz * 1e6 / mode::kImpedanceOfFreeSpace * mode::wavenumber() /
         mode::kRadialWavenumber;
}

struct Family {
  const char* name;
  std::vector<int> components;  // indices into a Record
  double amplitude;
};

const std::vector<Family>& families() {
  static const std::vector<Family> all = {
      {"EX,EY", {0, 1}, er_amplitude()},
      {"EZ", {2}, ez_amplitude()},
      {"BX,BY", {3, 4}, hphi_amplitude()},
  };
  return all;
}

std::array<double, 6> analytic_record(const Point& p, int side, double EMAX) {
  const double r = std::hypot(p.x, p.y);
  const double er = mode::er(r, p.z);
  const double ez = mode::ez(r, p.z);
  const double hphi = mode::hphi(r, p.z);
  // On the axis Er and Hphi vanish, and so do their Cartesian components.
  const double cosine = r > 0.0 ? p.x / r : 0.0;
  const double sine = r > 0.0 ? p.y / r : 0.0;
  // The upstream half is seen from the other end: its radial field points the other way.
  const double radial_sign = side == 1 ? -1.0 : 1.0;
  return {radial_sign * er * cosine / EMAX,
          radial_sign * er * sine / EMAX,
          ez / EMAX,
          -hphi * sine / EMAX,
          hphi * cosine / EMAX,
          0.0};
}

class PhysicsMap : public ::testing::TestWithParam<PhysicsCase> {};

// Which points are compared: those that the converter interpolates, with r below the last
// radial grid line in use (LMAX) and z below the last longitudinal one (KMAX). On or beyond
// either line the converter takes the values of a single node, without interpolating along
// the other coordinate either: the corners of the square map outside the aperture, and the
// last plane, which stands on the last longitudinal grid line. That is another, deliberate
// approximation, whose error grows with the distance from the node, so the bilinear bound
// says nothing about it. The last radial line lies no farther out than 0.95 of the table's
// radius plus a tenth of a spacing, so every compared point lies inside the table. A margin
// of 1% of a spacing keeps out the points that rounding might put on either side of a last
// line.
TEST_P(PhysicsMap, InterpolatedPointsMatchTheModeWithinTheMeshBound) {
  const PhysicsCase& c = GetParam();
  const ConvertedMap& map = converted(c);
  ASSERT_EQ(map.fieldgen_status, 0);
  ASSERT_EQ(map.run.status, 0) << map.run.out << map.run.err;
  ASSERT_EQ(map.records.size(), map_points);
  ASSERT_TRUE(map.framed);

  const Expectation e = expectation(c);
  ASSERT_LT(e.last_radius, c.mesh.rmax);
  struct Worst {
    double difference = 0.0;
    std::size_t record = 0;
  };
  std::vector<Worst> worst(families().size());
  std::size_t compared = 0;
  for (std::size_t n = 0; n < map_points; ++n) {
    const Record& record = map.records[n];
    ASSERT_EQ(std::bit_cast<std::uint32_t>(record[5]), 0u) << "BZ of record " << n;
    const Point p = e.geometry.point(n);
    const double r = std::hypot(p.x, p.y);
    if (!(r < e.last_radius - e.margin_r && p.z < e.last_z - e.margin_z)) continue;
    ++compared;
    const std::array<double, 6> expected = analytic_record(p, c.side, e.EMAX);
    for (std::size_t f = 0; f < families().size(); ++f) {
      for (int component : families()[f].components) {
        const double difference = std::abs(double{record[component]} - expected[component]);
        // A not-a-number is the worst of all and stays so.
        if (difference > worst[f].difference || std::isnan(difference)) {
          worst[f] = {difference, n};
        }
      }
    }
  }
  EXPECT_GT(compared, map_points / 2) << "too few points lie in the interpolated region";

  std::string summary = std::string(c.story) + ": " + std::to_string(compared) + " points;";
  for (std::size_t f = 0; f < families().size(); ++f) {
    const Family& family = families()[f];
    const double bound = e.budget.bound(family.amplitude, e.EMAX);
    const Point p = e.geometry.point(worst[f].record);
    EXPECT_LE(worst[f].difference, bound)
        << family.name << " worst at record " << worst[f].record << " (x, y, z) = (" << p.x << ", "
        << p.y << ", " << p.z << ")";
    char figures[96];
    std::snprintf(figures, sizeof figures, " %s largest %.3e bound %.3e;", family.name,
                  worst[f].difference, bound);
    summary += figures;
    RecordProperty(std::string(family.name) + " largest", std::to_string(worst[f].difference));
    RecordProperty(std::string(family.name) + " bound", std::to_string(bound));
  }
  std::printf("[ physics  ] %s\n", summary.c_str());
}

// The value of a text map field: 13 characters holding a fixed-point number with seven
// decimals, right-justified, with one digit before the point only when it is 0 and no sign
// on a value that shows as zero; nullopt when the field is not of that form.
std::optional<double> fixed_point_value(std::string_view field) {
  const std::size_t start = field.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::nullopt;
  const std::string_view number = field.substr(start);
  const std::string_view digits = number.front() == '-' ? number.substr(1) : number;
  const std::size_t point = digits.find('.');
  if (point == std::string_view::npos || point == 0 || digits.size() - point - 1 != 7) {
    return std::nullopt;
  }
  if (point > 1 && digits.front() == '0') return std::nullopt;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i != point && (digits[i] < '0' || digits[i] > '9')) return std::nullopt;
  }
  double value = 0.0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
  if (number.front() == '-' && value == 0.0) return std::nullopt;
  return value;
}

TEST_P(PhysicsMap, TextMapHoldsTheBinaryValuesToSevenDecimals) {
  const ConvertedMap& map = converted(GetParam());
  ASSERT_EQ(map.run.status, 0);
  ASSERT_EQ(map.records.size(), map_points);
  ASSERT_EQ(map.text.size(), map_points * text_line_size);

  int faults = 0;
  auto report = [&faults](std::size_t n, int component, std::string_view field, float value) {
    if (++faults <= 5) {
      ADD_FAILURE() << "record " << n << " component " << component << ": field \"" << field
                    << "\" for the value " << std::to_string(value) << " ("
                    << std::bit_cast<std::uint32_t>(value) << ")";
    }
  };
  for (std::size_t n = 0; n < map_points; ++n) {
    const std::string_view line(map.text.data() + n * text_line_size, text_line_size);
    if (line.back() != '\n') report(n, -1, line, 0.0f);
    for (int component = 0; component < 6; ++component) {
      const std::string_view cell = line.substr(component * field_width, field_width);
      const std::string_view field = cell.substr(1);
      const float value = map.records[n][component];
      if (cell.front() != ' ' || !std::isfinite(value)) {
        report(n, component, cell, value);
      } else if (value >= 1e5f || value <= -1e4f) {
        if (field != std::string(13, '*')) report(n, component, field, value);
      } else {
        // Rounded to the nearest multiple of 1e-7: within half of it, up to the rounding of
        // reading the text and of the difference in double precision.
        const std::optional<double> shown = fixed_point_value(field);
        const double slack = 2 * DBL_EPSILON * (std::abs(double{value}) + 1.0);
        if (!shown || !(std::abs(*shown - double{value}) <= 0.5e-7 + slack)) {
          report(n, component, field, value);
        }
      }
    }
  }
  EXPECT_EQ(faults, 0);
}

// The keys every record has, in this order; a record may have more after them.
const std::vector<std::string> record_keys = {"program",       "table",  "side",  "offset_cm",
                                              "emax",          "e_unit", "ccell", "mesh_cm",
                                              "missing_nodes", "maps"};
const std::vector<std::string> table_keys = {"name",        "bytes",   "sha256",  "format",
                                             "length_unit", "nodes_r", "nodes_z", "frequency_mhz"};

std::vector<std::string> first_keys(const JsonValue& object, std::size_t count) {
  std::vector<std::string> keys = object.keys();
  keys.resize(std::min(keys.size(), count));
  return keys;
}

std::string upper_case(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Within a few single-precision roundings of the closed-form value.
void expect_near_single(const JsonValue& value, double expected, const char* what) {
  ASSERT_EQ(value.kind, JsonValue::Kind::number) << what;
  EXPECT_NEAR(value.number, expected, 8 * FLT_EPSILON * std::max(1.0, std::abs(expected))) << what;
}

// [first, last, step] of a line of map points.
void expect_points(const JsonValue& points, double first, double last, double step,
                   const char* what) {
  ASSERT_EQ(points.items.size(), 3u) << what;
  expect_near_single(points[0], first, what);
  expect_near_single(points[1], last, what);
  expect_near_single(points[2], step, what);
}

// The record beside the maps of `table_name` against the table's bytes, the mesh that the
// table was generated on and the mode in closed form.
void expect_record_describes(const std::string& record_text, const std::string& table_name,
                             const std::string& table_bytes, const TableMesh& mesh, int side,
                             const char* offset) {
  const std::optional<JsonValue> record = read_json(record_text);
  ASSERT_TRUE(record) << "not one JSON value:\n" << record_text;
  EXPECT_EQ(first_keys(*record, record_keys.size()), record_keys);
  EXPECT_EQ(record_text.back(), '\n');
  EXPECT_EQ((*record)["program"].text.rfind("cavmap ", 0), 0u);

  const JsonValue& table = (*record)["table"];
  EXPECT_EQ(first_keys(table, table_keys.size()), table_keys);
  EXPECT_EQ(table["name"].text, table_name);
  EXPECT_EQ(table["bytes"].number, static_cast<double>(table_bytes.size()));
  Sha256 sha;
  sha.update(table_bytes);
  EXPECT_EQ(table["sha256"].text, Sha256::hex(sha.finish()));
  EXPECT_EQ(table["format"].text, upper_case(mesh.format));
  EXPECT_EQ(table["length_unit"].text, mesh.units);
  EXPECT_EQ(table["nodes_r"].number, mesh.nr);
  EXPECT_EQ(table["nodes_z"].number, mesh.nz);
  if (std::string_view(mesh.format) == "t7") {
    expect_near_single(table["frequency_mhz"], mode::frequency_mhz(), "frequency");
  } else {
    EXPECT_TRUE(table["frequency_mhz"].is_null());
  }

  const double YOFF = std::strtod(offset, nullptr);
  EXPECT_EQ((*record)["side"].number, side);
  expect_near_single((*record)["offset_cm"], YOFF, "offset");
  const double EMAX = mode::on_axis_peak_ez(mesh.zmin, mesh.zmax);
  EXPECT_NEAR((*record)["emax"].number, EMAX, 2 * table_rounding * std::abs(EMAX));
  EXPECT_EQ((*record)["e_unit"].text, "MV/m");

  const double XAPER = 0.95 * mesh.rmax;
  const JsonValue& ccell = (*record)["ccell"];
  expect_near_single(ccell["xaper_cm"], XAPER, "XAPER");
  expect_near_single(ccell["yaper_cm"], XAPER, "YAPER");
  EXPECT_EQ(ccell["sym"].number, side);

  const JsonValue& mesh_cm = (*record)["mesh_cm"];
  const double step = 2 * XAPER / (map_columns - 1);
  expect_points(mesh_cm["x"], -XAPER, XAPER, step, "x");
  expect_points(mesh_cm["y"], -XAPER + YOFF, XAPER + YOFF, step, "y");
  expect_points(mesh_cm["z"], mesh.zmin, mesh.zmax, (mesh.zmax - mesh.zmin) / (map_planes - 1),
                "z");
  EXPECT_EQ((*record)["missing_nodes"].number, 0);
  EXPECT_EQ((*record)["maps"]["binary"].text, table_name + ".bfm");
  EXPECT_EQ((*record)["maps"]["text"].text, table_name + ".asc");
}

TEST_P(PhysicsMap, RecordGivesTheModesPeakTheMeshAndTheCcellEntries) {
  const PhysicsCase& c = GetParam();
  const ConvertedMap& map = converted(c);
  ASSERT_EQ(map.run.status, 0);
  expect_record_describes(map.record, "cell.txt", map.table, c.mesh, c.side, c.offset);
}

// The sample that comes with the program, converted as the README's first command does.
TEST(BundledSample, RecordGivesTheModesPeakTheMeshAndTheCcellEntries) {
  ScratchDir dir;
  const fs::path sample = fs::path(CAVMAP_SAMPLES_DIR) / "tm011.txt";
  fs::copy_file(sample, dir / "tm011.txt");
  const RunResult run = run_cavmap_with(dir.path(), {"tm011.txt", "--side", "-1"});
  ASSERT_EQ(run.status, 0) << run.err;
  const TableMesh sample_mesh = {41,  161,  0.0, mode::kCavityLength, mode::kCavityRadius,
                                 "r", "shy"};
  expect_record_describes(file_contents(dir / "tm011.txt.bfm.json"), "tm011.txt",
                          file_contents(sample), sample_mesh, -1, "0");
}

// A table with r fastest over the whole cavity, z from wall to wall, seen from either end;
// and one over the far half of the cavity with z fastest, where the on-axis Ez of largest
// magnitude is the negative one at the far wall, converted with the rows offset in y. The
// same meshes as the solver's SF7 table (in mm) and T7 file write them.
constexpr TableMesh whole_cavity = {41, 161, 0.0, mode::kCavityLength, mode::kCavityRadius, "r"};
constexpr TableMesh far_half = {
    41, 81, mode::kCavityLength / 2, mode::kCavityLength, mode::kCavityRadius, "z"};
constexpr TableMesh whole_cavity_sf7 = {41,  161,  0.0, mode::kCavityLength, mode::kCavityRadius,
                                        "z", "sf7"};
constexpr TableMesh whole_cavity_sf7_in_mm = {
    41, 161, 0.0, mode::kCavityLength, mode::kCavityRadius, "z", "sf7", "mm"};
constexpr TableMesh far_half_t7 = {
    41, 81, mode::kCavityLength / 2, mode::kCavityLength, mode::kCavityRadius, "z", "t7"};
// More radial and more longitudinal nodes than the default build's least capacity.
constexpr TableMesh beyond_the_built_grid_t7 = {
    101, 521, 0.0, mode::kCavityLength, mode::kCavityRadius, "z", "t7"};

INSTANTIATE_TEST_SUITE_P(
    Tm011, PhysicsMap,
    ::testing::Values(PhysicsCase{"DownstreamHalf", whole_cavity, -1, "0"},
                      PhysicsCase{"UpstreamHalf", whole_cavity, 1, "0"},
                      PhysicsCase{"OffsetRowsOverTheFarHalfWithANegativePeak", far_half, -1, "0.6"},
                      PhysicsCase{"Sf7TableUpstreamHalf", whole_cavity_sf7, 1, "0"},
                      PhysicsCase{"Sf7TableInMillimetres", whole_cavity_sf7_in_mm, -1, "0"},
                      PhysicsCase{"T7FileOverTheFarHalfWithOffsetRows", far_half_t7, -1, "0.6"},
                      PhysicsCase{"T7FileBeyondTheBuiltGrid", beyond_the_built_grid_t7, -1, "0"}),
    [](const ::testing::TestParamInfo<PhysicsCase>& param_info) { return param_info.param.story; });

}  // namespace
}  // namespace cavmap::testing
