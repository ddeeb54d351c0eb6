// Files that are no field table, or a table pushed to absurd sizes: the reader ends each
// one in order (a result, or the fatal failure report) and never reaches outside the grid.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "field_file.h"
#include "reader/field_table.h"
#include "reader/mesh_report.h"
#include "reader/shy_header.h"
#include "reader/shy_table.h"
#include "runtime/fatal_failure.h"

namespace cavmap {
namespace {

using test::parameter_line;
using test::record;

class HostileFile : public test::FieldFileTest {
 protected:
  // The reader's phases in the driver's order, up to the end of the loading.
  std::string read_as_the_driver_does(const std::string& file) {
    open_field_file(file);
    try {
      if (!scan_header(streams, console, parameters, grid)) return "missing parameter";
      check_capacity(console, grid);
      skip_heading(streams);
      report_mesh(console, grid.INDEX);
      switch (load_field_table(streams, console, grid)) {
        case LoadOutcome::done:
          return "done";
        case LoadOutcome::bad_record:
          return "bad record";
        case LoadOutcome::no_spacing:
          return "no spacing";
      }
    } catch (const FatalFailure& failure) {
      return "fatal " + failure.word();
    }
    return "?";
  }

  bool grid_untouched() const {
    for (const Plane plane : {Plane::ER, Plane::EZ, Plane::HPHI}) {
      for (int K = 1; K <= NZMP; ++K) {
        for (int L = 1; L <= NRMP; ++L) {
          if (grid.node(plane, L, K) != 0.0f) return false;
        }
      }
    }
    return true;
  }
};

std::string garbage(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xff);
  return bytes;
}

TEST_F(HostileFile, BinaryGarbageEndsInOrder) {
  const std::string outcome = read_as_the_driver_does(garbage(1 << 18, 1));
  EXPECT_NE(outcome, "?");
}

TEST_F(HostileFile, BinaryGarbageAsTheTableEndsInOrder) {
  const std::string outcome = read_as_the_driver_does(test::header({}) + garbage(1 << 18, 2));
  EXPECT_TRUE(outcome == "bad record" || outcome == "no spacing" || outcome == "done") << outcome;
}

TEST_F(HostileFile, BinaryGarbageAsSf7OrT7RowsStopsInOrder) {
  const std::string sf7_header =
      "Electromagnetic fields for a rectangular area with corners at:\n"
      "(Zmin,Rmin) = (0,0)\n(Zmax,Rmax) = (5,1)\nZ and R increments: 400 70\n"
      "Z R Ez Er |E| H\n(cm) (cm) (MV/m) (MV/m) (MV/m) (A/m)\n";
  const std::string t7_header = "0 5 400\n2856\n0 1 70\n";
  for (const std::string& header : {sf7_header, t7_header}) {
    streams.close_all();
    open_field_file(header + garbage(1 << 18, 3));
    EXPECT_FALSE(read_field_table(streams, console, parameters, grid));
  }
}

TEST_F(HostileFile, VeryLongLinesAreCutOrPassedOver) {
  const std::string long_tail(std::size_t{1} << 21, '9');
  std::string file = " " + long_tail + "\n" + test::header({});
  const std::string values = test::record_values({1, 1, 0, 0.0f, 0.0f, 5.0f, 0});
  file += values.substr(0, values.size() - 1) + " " + long_tail + "\n" + long_tail + "\n";
  file += record({1, 2, 0, 0.0f, 1.0f, 0, 0}) + record({2, 1, 0, 1.0f, 0.0f, 0, 0});
  EXPECT_EQ(read_as_the_driver_does(file), "done");
  EXPECT_EQ(grid.node(Plane::EZ, 1, 1), 5.0f);
}

TEST_F(HostileFile, AHeaderOfAHundredThousandLinesIsReadOnlyToItsThousandth) {
  std::string file;
  for (int line = 0; line < 100000; ++line) file += parameter_line(7, "1");
  EXPECT_EQ(read_as_the_driver_does(file), "missing parameter");
  EXPECT_EQ(console_text(), " Header parameter 42 is missing in the Superfish/SHY file.\n");
}

TEST_F(HostileFile, AbsurdBoundsAndCoordinatesNeverReachTheGrid) {
  // Bounds at both ends of the 32-bit range, and coordinates whose differences overflow.
  const std::string file =
      parameter_line(42, "-3.0E+09") + parameter_line(43, "3.0E+09") +
      parameter_line(44, "-3.0E+09") + parameter_line(45, "3.0E+09") +
      parameter_line(54, "3.0E+38") + parameter_line(55, "-3.0E+38") +
      parameter_line(56, "-3.0E+38") + parameter_line(57, "3.0E+38") +
      std::string(test::column_heading) + std::string(test::after_heading) +
      record({1, 1, 1, 3.0e38f, -3.0e38f, 1, 1}) + record({1, 2, 1, -3.0e38f, 3.0e38f, 1, 1}) +
      record({2, 1, 1, 3.0e38f, 3.0e38f, 1, 1}) + record({2, 2, 1, 0.0f, 0.0f, 1, 1});
  EXPECT_EQ(read_as_the_driver_does(file), "done");
  EXPECT_TRUE(grid_untouched());
  const std::string text = console_text();
  EXPECT_NE(text.find("Change NRMP"), std::string::npos);
  EXPECT_NE(text.find("Change NZMP"), std::string::npos);
  EXPECT_NE(text.find(" Logical Nr x Nz :  2147483647 x  2147483647\n"), std::string::npos);
}

}  // namespace
}  // namespace cavmap
