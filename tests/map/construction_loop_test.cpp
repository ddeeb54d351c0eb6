/*
 * Converts a synthetic cavity into a binary and a text map in a temporary directory, then compares
 * the files with what the reference model gives point by point. The fixture holds the grid and the
 * mesh: run() sets mesh_, and the record checks read it afterwards, so a run has to come first.
 * The tests cover both plane orders, old files longer than the new ones, and an offset that throws
 * the points far outside the grid.
 */
#include "map/construction_loop.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "grid/cell.h"
#include "map/binary_map.h"
#include "map/map_point.h"
#include "map/map_point_model.h"
#include "map/map_test_support.h"
#include "map/text_map.h"

namespace cavmap {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t points_per_plane = map_columns * map_rows;  // 1521

// What one run leaves behind: its console text and the full bytes of both map files.
struct Conversion {
  std::string console;
  std::string binary_map;
  std::string text_map;
};

class ConstructionLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/cavmap-loop-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    test_support::load_cavity(table_, grid_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A whole conversion from the output set-up on, into cav.bfm and cav.asc.
  Conversion run(std::int32_t ISIDE, float YOFF) {
    test_support::ConsoleSession session("");
    session.streams().open_binary_map((dir_ / "cav.bfm").string());
    session.streams().open_text_map((dir_ / "cav.asc").string());
    mesh_ = test_support::set_up_mesh(session.console(), grid_, YOFF, ISIDE);
    // Without a mesh the region was refused and no map is built; the tests assert mesh_ before
    // they use it.
    if (mesh_) {
      build_map(session.streams(), session.console(), grid_, *mesh_, ISIDE);
      session.streams().complete_maps();  // as a completed run does
    }
    Conversion result;
    // finish() closes the run's streams, so it has to come before the files are read; otherwise
    // buffered records could still be absent from them.
    result.console = session.finish();
    result.binary_map = contents(dir_ / "cav.bfm");
    result.text_map = contents(dir_ / "cav.asc");
    return result;
  }

  static std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // Plane, row and column of record n for the side's plane order.
  struct Point {
    // Planes and columns count from 1 but rows from 0, as plane_z, column_x and row_y take them.
    std::int32_t plane, row, column;
  };
  // Columns vary fastest, then rows, then planes. Record 1521 is in the second place of the plane
  // order, row 0, column 1: plane 2 for side -1, and plane 99 + 1 - 2 = 98 for side 1.
  static Point point_of(std::int32_t n, std::int32_t ISIDE) {
    const std::int32_t place = n / points_per_plane + 1;
    return {ISIDE == 1 ? map_planes + 1 - place : place, (n / map_columns) % map_rows,
            n % map_columns + 1};
  }

  // Every record of both maps is the point that its place in the order names, in the two
  // forms, framed by the data length.
  void expect_records_in_order(const Conversion& result, std::int32_t ISIDE) {
    // 150579 points of 32 bytes, and of 85 characters in the text map. The sizes are settled first
    // because the loop below reads the binary map by raw offset.
    ASSERT_EQ(result.binary_map.size(), 4818528u);
    ASSERT_EQ(result.text_map.size(), 12799215u);
    // The model clamps its cells to the bounds in grid.INDEX: the mesh's, as the kernel's.
    grid_.INDEX = mesh_->bounds;
    // Stops after five mismatches, so that a fault common to all points does not print 150579
    // failures.
    int mismatches = 0;
    for (std::int32_t n = 0; n < map_points && mismatches < 5; ++n) {
      const Point p = point_of(n, ISIDE);
      // map_point also leaves its cell in grid_.INDEX, which by now holds the mesh's bounds and
      // not the loaded ones; another run() after this would start from the changed grid.
      const MapRecord expected =
          map_point(grid_, ISIDE, column_x(*mesh_, p.column), row_y(*mesh_, p.row),
                    plane_z(*mesh_, grid_.INDEX.ZMIN, p.plane));
      unsigned char binary[binary_map_record_size];
      encode_binary_record(expected, binary);
      char line[text_map_line_size];
      format_text_map_line(expected, line);
      const char* stored = result.binary_map.data() + n * binary_map_record_size;
      std::uint32_t lead = 0;
      std::uint32_t trail = 0;
      std::memcpy(&lead, stored, 4);
      // The trailing word follows the 4-byte leading word and 24 bytes of data, hence offset 28.
      std::memcpy(&trail, stored + 28, 4);
      const bool framed = lead == 24 && trail == 24;
      // Bytes are compared and not floats, so a negative zero in place of a positive one counts as
      // a mismatch.
      if (!framed || std::memcmp(stored, binary, sizeof binary) != 0 ||
          result.text_map.compare(n * text_map_line_size, sizeof line, line, sizeof line) != 0) {
        ADD_FAILURE() << "record " << n << " (plane " << p.plane << ", row " << p.row << ", column "
                      << p.column << ") differs";
        ++mismatches;
      }
    }
  }

  fs::path dir_;
  ParameterTable table_;
  FieldGrid grid_;
  std::optional<OutputMesh> mesh_;
};

TEST_F(ConstructionLoop, DownstreamHalfRunsThePlanesForward) {
  const Conversion result = run(-1, 0.0f);

  ASSERT_TRUE(mesh_.has_value());
  EXPECT_TRUE(
      result.console.ends_with("\n Percent completed/to go:   10  20  30  40  50  60  70  80  90"));
  expect_records_in_order(result, -1);
  // The first plane lies on the first longitudinal grid line, where EZ ends in 101 / 4.
  MapRecord first;
  // Skips the leading length word and fills all six components, which lie one after another from
  // EX on.
  std::memcpy(&first.EX, result.binary_map.data() + 4, 24);
  // The first point is the corner x = y = -1.9, where r is about 2.69. That is past the last
  // mapped line, LMAX = 1 + 19 = 20, so EZ is taken at node (20, 1): 100 + 1 - 0.2 = 100.8, and
  // over EMAX 4 this gives 25.2.
  EXPECT_EQ(first.EZ, (100.0f + 1.0f - 0.01f * 20.0f) / 4.0f);
}

TEST_F(ConstructionLoop, UpstreamHalfRunsThePlanesBackwardAndCutsALongerOldMap) {
  // Both old files are longer than the new maps (4818528 and 12799215 bytes), so a writer that
  // only overwrote them would leave a tail of filler.
  std::ofstream(dir_ / "cav.bfm", std::ios::binary) << std::string(5'000'000, 'o');
  std::ofstream(dir_ / "cav.asc", std::ios::binary) << std::string(13'000'000, 'o');

  const Conversion result = run(1, 0.0f);

  ASSERT_TRUE(mesh_.has_value());
  EXPECT_TRUE(
      result.console.ends_with("\n Percent completed/to go:   90  80  70  60  50  40  30  20  10"));
  expect_records_in_order(result, 1);
  // The size check finds a leftover tail; this finds filler left between the new lines.
  EXPECT_EQ(result.text_map.find('o'), std::string::npos);
}

TEST_F(ConstructionLoop, HugeOffsetPutsEveryPointOnTheLastRadialLine) {
  // Every r is about 1e10 cm, 1e11 spacings out: the radial cell saturates and is clamped.
  const Conversion result = run(-1, 1e10f);

  ASSERT_TRUE(mesh_.has_value());
  ASSERT_EQ(result.binary_map.size(), 4818528u);
  const Index& bounds = mesh_->bounds;
  // 1e11 spacings exceed the 32-bit maximum of 2147483647, so the cell cannot be held as it is and
  // ends at LMAX.
  const std::int32_t LMAX = bounds.LMAX;
  int mismatches = 0;
  for (std::int32_t n = 0; n < map_points && mismatches < 5; ++n) {
    const Point p = point_of(n, -1);
    const float x = column_x(*mesh_, p.column);
    const float y = row_y(*mesh_, p.row);
    const float z = plane_z(*mesh_, bounds.ZMIN, p.plane);
    // The expected field is that of the single node (LMAX, K), with no blending between neighbours
    // in either direction. The direction still comes from the point's own x and y.
    const std::int32_t K = std::clamp(longitudinal_cell(bounds, z), bounds.KMIN, bounds.KMAX);
    const CylindricalField node{grid_.node(Plane::ER, LMAX, K), grid_.node(Plane::EZ, LMAX, K),
                                grid_.node(Plane::HPHI, LMAX, K)};
    unsigned char expected[binary_map_record_size];
    encode_binary_record(decompose(x, y, point_radius(x, y), node, grid_.EMAX, -1), expected);
    if (std::memcmp(result.binary_map.data() + n * binary_map_record_size, expected,
                    sizeof expected) != 0) {
      ADD_FAILURE() << "record " << n << " is not the field of node (" << LMAX << ", " << K << ")";
      ++mismatches;
    }
  }
}

}  // namespace
}  // namespace cavmap
