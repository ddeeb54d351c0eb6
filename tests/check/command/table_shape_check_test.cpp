// The table's shape as the whole check says it, on generated tables: which tables get the
// cell's figures, why the others do not, and the field at the map's ends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "check/command/check.h"
#include "check/report/shape_lines.h"
#include "e2e/run_cavmap.h"
#include "json/json_value.h"
#include "tm011_mode.h"

namespace cavmap {
namespace {

namespace fs = std::filesystem;
using testing::RunResult;
using testing::ScratchDir;

// One map's check as its printers render it, with the words of why the cell is left out and
// the shape's summary.
struct Checked {
  int status = check_consistent;
  std::string error;
  std::string report_text;
  JsonValue json;
  std::string cell_reason;
  std::string table_shape;
  std::vector<std::string> codes;  // the findings' codes in the verdict's order
};

Checked rendered(const MapCheck& check) {
  Checked checked;
  checked.status = check.status;
  checked.error = check.error;
  checked.report_text = check_text(check);
  checked.json = check_json(check);
  if (check.report) {
    const Report& report = *check.report;
    checked.cell_reason =
        cell_reason_text(report.shape, report.first_plane_z_cm, report.last_plane_z_cm);
    checked.table_shape = shape_summary(report.shape);
    for (const Finding& finding : report.findings) {
      checked.codes.emplace_back(finding_row(finding.kind).code);
    }
  }
  return checked;
}

// A table of the generator's made with `arguments`, changed by `edit` before it is
// converted with `side` in a folder of its own.
class GeneratedMap {
 public:
  GeneratedMap(std::vector<std::string> arguments, int side,
               const std::function<std::string(std::string)>& edit = nullptr) {
    const fs::path table = dir_ / "table.txt";
    arguments.insert(arguments.end(), {"--output", table.string()});
    EXPECT_EQ(testing::run_fieldgen(arguments), 0);
    if (edit) testing::write_file(table, edit(testing::file_contents(table)));
    const RunResult run = testing::run_cavmap_with(
        dir_.path(), {"table.txt", "--side", std::to_string(side), "--no-asc"});
    if (run.status != 0) ADD_FAILURE() << run.out << run.err;
  }
  Checked check() const {
    CheckOptions options;
    const std::string map = (dir_ / "table.txt.bfm").string();
    options.maps = {map};
    options.given.frequency = tm011::frequency_mhz();
    return rendered(check_map(options, map));
  }

 private:
  ScratchDir dir_;
};

// In an SF7 table's rows (Z, R, Ez, Er, |E|, H, each 14 characters wide), Er set to `er`
// MV/m at the nodes of z = 0 off the axis.
std::string with_er_off_the_axis_at_z_min(const std::string& text, double er) {
  std::istringstream lines(text);
  std::string result;
  std::string line;
  while (std::getline(lines, line)) {
    double z = 0, r = 0, ez = 0, er_now = 0, e = 0, h = 0;
    char extra = 0;
    const bool row = line.size() == 84 && std::sscanf(line.c_str(), "%lf %lf %lf %lf %lf %lf %c",
                                                      &z, &r, &ez, &er_now, &e, &h, &extra) == 6;
    if (row && z == 0.0 && r > 0.0) {
      char field[32];
      std::snprintf(field, sizeof field, "%14.6E", er);
      line.replace(42, 14, field);
    }
    result += line + "\n";
  }
  return result;
}

std::vector<std::string> texts(const JsonValue& array) {
  std::vector<std::string> found;
  for (const JsonValue& item : array.items) found.push_back(item.text);
  return found;
}

// Er of a few hundredths of EMAX off the axis at z min, the axis flat there, as the SWIFEL
// tables show: z min is no mirror plane, and the map with its mirror image makes no cell. The
// same table without it is one half of a cell.
TEST(TableShapeCheck, AZMinThatIsNoMirrorPlaneOffTheAxisGetsNoCell) {
  struct Case {
    double er_of_emax;
    bool cell;
  };
  for (const Case& c : {Case{0.0, true}, Case{0.005, true}, Case{0.03, false}}) {
    const GeneratedMap generated({"--format", "sf7", "--half"}, -1, [&](std::string text) {
      return with_er_off_the_axis_at_z_min(text, c.er_of_emax * tm011::kPeakEz);
    });
    const Checked result = generated.check();
    ASSERT_FALSE(result.json.is_null()) << result.error;
    const JsonValue& shape = result.json["table_shape"];
    EXPECT_NEAR(shape["z_min_er_of_emax"].number, c.er_of_emax, 1e-6) << c.er_of_emax;
    EXPECT_EQ(shape["z_min"].text, c.cell ? "mid-plane" : "neither") << c.er_of_emax;
    EXPECT_EQ(result.json["driving"]["cell"].is_null(), !c.cell) << c.er_of_emax;
    if (!c.cell) {
      EXPECT_EQ(result.cell_reason,
                "the field is not mirror-symmetric about the table's z min, so the map and its "
                "mirror image make no cell");
      EXPECT_NE(result.report_text.find("\n  map (the structure, s from 0 to 3.2 cm)"),
                std::string::npos);
      EXPECT_NE(result.report_text.find("these are the figures of this standing-wave field alone"),
                std::string::npos);
    }
  }
}

// The sample from its end wall to 4.8 cm: Ez = E0 cos(pi z / L) passes through 0 at the
// cavity's middle and falls to -E0 / sqrt(2): a structure of its own, whatever its z min.
TEST(TableShapeCheck, AnOnAxisEzThatChangesSignGetsNoCellAndTheReason) {
  for (const int side : {-1, 1}) {
    const GeneratedMap generated({"--zmin", "0", "--zmax", "4.8"}, side);
    const Checked result = generated.check();
    ASSERT_FALSE(result.json.is_null()) << result.error;
    const JsonValue& shape = result.json["table_shape"];
    EXPECT_EQ(shape["z_min"].text, "mid-plane");
    EXPECT_TRUE(shape["whole_cell_kind"].is_null());
    EXPECT_NEAR(shape["sign_change_cm"].number, tm011::kCavityLength / 2, 1e-4);
    EXPECT_NEAR(shape["opposite_ez_of_emax"].number,  // to the table's digits
                -std::cos(std::numbers::pi * 4.8 / tm011::kCavityLength), 1e-5);
    EXPECT_FALSE(shape["half_cell"].boolean);
    EXPECT_TRUE(result.json["driving"]["cell"].is_null());
    const std::string s = side == -1 ? "3.2" : "1.6";
    EXPECT_EQ(result.cell_reason, "the on-axis Ez changes sign at s = " + s +
                                      " cm (table z = 3.2 cm): the table is a structure of its "
                                      "own, not one half of a cell");
    EXPECT_NE(result.report_text.find("of the map (the whole structure)\n"), std::string::npos);
    EXPECT_EQ(result.report_text.find("  half ("), std::string::npos);
    EXPECT_EQ(result.table_shape, "structure (Ez changes sign)");
    // Its end in field is said, not judged.
    EXPECT_TRUE(result.json["findings"]["energy_gain"].items.empty());
    EXPECT_TRUE(result.json["energy_gain"]["ends"]["judged_end"].is_null());
  }
}

// The half cell cut at 2 cm, where Ez is still E0 cos(pi 2 / L): a finding at the map's end
// away from the mirror plane, its last plane for side -1 and its first for side 1. The
// generator's half cell ends where Ez is 0, and the sample, a whole cell, ends in its full
// field, said but not judged.
TEST(TableShapeCheck, AHalfCellCutWhereItsFieldIsLargeIsAFindingAtItsFarEnd) {
  const double cut = std::cos(std::numbers::pi * 2.0 / tm011::kCavityLength);
  char figure[16];
  std::snprintf(figure, sizeof figure, "%.3g", cut);
  for (const int side : {-1, 1}) {
    const Checked result = GeneratedMap({"--zmin", "0", "--zmax", "2"}, side).check();
    ASSERT_FALSE(result.json.is_null()) << result.error;
    const JsonValue& ends = result.json["energy_gain"]["ends"];
    const double far =
        side == -1 ? ends["last_plane_ez_of_emax"].number : ends["first_plane_ez_of_emax"].number;
    const double near =
        side == -1 ? ends["first_plane_ez_of_emax"].number : ends["last_plane_ez_of_emax"].number;
    EXPECT_NEAR(far, cut, 1e-5);
    EXPECT_NEAR(near, 1.0, 1e-6);
    EXPECT_EQ(ends["judged_end"].text, side == -1 ? "last" : "first");
    EXPECT_EQ(result.status, check_finding);
    const std::string s = side == -1 ? "2" : "0";
    EXPECT_EQ(texts(result.json["findings"]["energy_gain"]),
              std::vector<std::string>{
                  "the field is cut at s = " + s + " cm (table z = 2 cm): |Ez| there is " + figure +
                  " of |EMAX|: the table ends before the field does; extend it"});
    EXPECT_EQ(texts(result.json["finding_codes"]["energy_gain"]),
              std::vector<std::string>{"energy_gain.cut_field"});
    EXPECT_EQ(result.codes, std::vector<std::string>{"energy_gain.cut_field"});
  }
  const Checked half = GeneratedMap({"--half"}, -1).check();
  EXPECT_LT(half.json["energy_gain"]["ends"]["last_plane_ez_of_emax"].number, 1e-6);
  EXPECT_TRUE(half.json["findings"]["energy_gain"].items.empty()) << half.report_text;
  const Checked whole = GeneratedMap({}, -1).check();
  EXPECT_NEAR(whole.json["energy_gain"]["ends"]["last_plane_ez_of_emax"].number, 1.0, 1e-6);
  EXPECT_TRUE(whole.json["findings"]["energy_gain"].items.empty()) << whole.report_text;
  EXPECT_NE(whole.report_text.find("said, not judged"), std::string::npos);
}

}  // namespace
}  // namespace cavmap
