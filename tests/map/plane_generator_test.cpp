/*
 * Checks that for_each_plane delivers a field map's planes to a sink in the right order and with
 * the right contents, for both values of ISIDE. The fixture loads a cavity and builds an output
 * mesh; a recording sink then logs the calls and copies a few planes while the generator runs. One
 * test compares the call sequence, z positions and cells with values worked out from the mesh. The
 * other recomputes the points of the copied planes one at a time with map_point and compares their
 * bytes.
 */
#include "map/plane_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "grid/cell.h"
#include "map/map_point.h"
#include "map/map_point_model.h"
#include "map/map_test_support.h"

namespace cavmap {
namespace {

// What a sink saw, call by call: a begin is (place, plane, taken = false), a take the same
// with taken = true.
struct Call {
  std::int32_t place;
  std::int32_t plane;
  bool taken;
  bool operator==(const Call&) const = default;
};

class RecordingSink final : public PlaneSink {
 public:
  void begin(std::int32_t place, std::int32_t plane) override {
    calls.push_back({place, plane, false});
  }
  void take(const MapPlane& plane) override {
    calls.push_back({plane.place, plane.plane, true});
    // Once false, the flag stays false, so a single check after the run covers every plane taken.
    sizes_right = sizes_right &&
                  plane.records.size() == static_cast<std::size_t>(points_per_plane) &&
                  plane.radial.size() == static_cast<std::size_t>(points_per_plane);
    // zs and cells grow by one entry per take, so their index equals the place only while planes
    // arrive in file order.
    zs.push_back(plane.z);
    cells.push_back(plane.along.K);
    // Only the first, last and one inner plane are copied, to be read after the run; the other
    // entries of kept stay empty. The record test loops over these same places, so change both
    // together.
    if (plane.place == 0 || plane.place == 57 || plane.place == map_planes - 1) {
      kept[plane.place].assign(plane.records.begin(), plane.records.end());
    }
  }

  std::vector<Call> calls;
  std::vector<float> zs;
  std::vector<std::int32_t> cells;
  bool sizes_right = true;
  std::vector<MapRecord> kept[map_planes];
};

class PlaneGenerator : public ::testing::TestWithParam<std::int32_t> {
 protected:
  void SetUp() override {
    test_support::load_cavity(table_, grid_, 2, 3, -4.0f);
    test_support::ConsoleSession session("");
    mesh_ = test_support::set_up_mesh(session.console(), grid_, 0.25f, GetParam());
    session.finish();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may dereference
    // mesh_ unchecked.
    ASSERT_TRUE(mesh_.has_value());
  }

  ParameterTable table_;
  FieldGrid grid_;
  std::optional<OutputMesh> mesh_;
};

TEST_P(PlaneGenerator, HandsEachPlaneOnceInFileOrderAnnouncedBeforeItIsMade) {
  const std::int32_t ISIDE = GetParam();
  RecordingSink sink;
  const Index read = grid_.INDEX;
  for_each_plane(grid_, *mesh_, ISIDE, sink);

  std::vector<Call> expected;
  for (std::int32_t place = 0; place < map_planes; ++place) {
    // Downstream from plane 1 up, upstream from plane 99 down.
    const std::int32_t plane = ISIDE == 1 ? 99 - place : 1 + place;
    // With ISIDE 1 the list starts (0, 99, false), (0, 99, true), (1, 98, false). Comparing whole
    // sequences catches a missing, repeated or late call.
    expected.push_back({place, plane, false});
    expected.push_back({place, plane, true});
  }
  EXPECT_EQ(sink.calls, expected);
  EXPECT_TRUE(sink.sizes_right);
  // The grid is left as it was read.
  EXPECT_EQ(std::memcmp(&grid_.INDEX, &read, sizeof read), 0);

  for (std::int32_t place = 0; place < map_planes; ++place) {
    const std::int32_t plane = plane_at(place, ISIDE);
    const float z = plane_z(*mesh_, mesh_->ZMIN, plane);
    EXPECT_EQ(sink.zs[static_cast<std::size_t>(place)], z) << place;
    // A plane whose z falls outside the mesh's cells is expected to use the nearest end cell, KMIN
    // or KMAX.
    const std::int32_t K =
        std::clamp(longitudinal_cell(mesh_->bounds, z), mesh_->bounds.KMIN, mesh_->bounds.KMAX);
    EXPECT_EQ(sink.cells[static_cast<std::size_t>(place)], K) << place;
  }
}

// The planes' records are the reference model's points, bit for bit.
TEST_P(PlaneGenerator, RecordsAreThoseOfTheReferenceModel) {
  const std::int32_t ISIDE = GetParam();
  RecordingSink sink;
  // Runs before grid_.INDEX is replaced below, so the generator works from the index as loaded.
  // GoogleTest builds a new fixture for each test, so the replacement does not reach the others.
  for_each_plane(grid_, *mesh_, ISIDE, sink);
  // The model clamps its cells to the bounds in grid.INDEX: the mesh's, as the kernel's.
  grid_.INDEX = mesh_->bounds;
  const MeshPoints points = mesh_points(*mesh_);
  for (const std::int32_t place : {0, 57, map_planes - 1}) {
    const std::vector<MapRecord>& records = sink.kept[place];
    ASSERT_EQ(records.size(), static_cast<std::size_t>(points_per_plane));
    const float z = plane_z(*mesh_, mesh_->ZMIN, plane_at(place, ISIDE));
    // Stops after five differing records per plane, so a systematic error does not flood the
    // output.
    int mismatches = 0;
    for (std::int32_t row = 0; row < map_rows && mismatches < 5; ++row) {
      for (std::int32_t column = 1; column <= map_columns && mismatches < 5; ++column) {
        const float x = column_x(*mesh_, column);
        const float y = row_y(*mesh_, row);
        EXPECT_EQ(points.x[static_cast<std::size_t>(column - 1)], x);
        EXPECT_EQ(points.y[static_cast<std::size_t>(row)], y);
        const MapRecord expected = map_point(grid_, ISIDE, x, y, z);
        // Records lie row by row, with rows counted from 0 and columns from 1: row 2, column 3 is
        // at 2 * map_columns + 2.
        const MapRecord& made = records[static_cast<std::size_t>(row * map_columns + column - 1)];
        // Comparing bytes tells 0.0 from -0.0 and accepts identical NaNs, which == on floats would
        // not.
        if (std::memcmp(&expected, &made, sizeof made) != 0) {
          ADD_FAILURE() << "place " << place << ", row " << row << ", column " << column;
          ++mismatches;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothSides, PlaneGenerator, ::testing::Values(-1, 1),
                         [](const ::testing::TestParamInfo<std::int32_t>& side) {
                           return side.param == 1 ? std::string("Upstream")
                                                  : std::string("Downstream");
                         });

}  // namespace
}  // namespace cavmap
