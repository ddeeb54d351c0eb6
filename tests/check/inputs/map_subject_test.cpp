#include "check/inputs/map_subject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "check/generated_table.h"
#include "check/inputs/checked_table.h"

namespace cavmap {
namespace {

// A T7 table from r = 0 to 2.1 cm (21 increments) and z = 0 to 6 cm (60 increments), whose
// nodes in the ring 0.75 < r < 1.25, 1.45 < z < 2.55 hold no field (metal); every other
// node has field.
constexpr int r_increments = 21;
constexpr int z_increments = 60;
constexpr double dr = 0.1;
constexpr double dz = 0.1;

bool in_metal_at(double r, double z) { return r > 0.75 && r < 1.25 && z > 1.45 && z < 2.55; }
bool in_metal(int l, int k) { return in_metal_at(l * dr, k * dz); }

testing::GeneratedTable ring_table() {
  testing::GeneratedTable table;
  table.r_increments = r_increments;
  table.z_increments = z_increments;
  table.dr = dr;
  table.dz = dz;
  table.field = [](double r, double z) {
    return testing::NodeField{0.3 * r / dr + 0.01 * z / dz, 20.0 - 0.2 * z / dz + 0.01 * r / dr, 100.0 + r / dr};
  };
  table.metal = in_metal_at;
  return table;
}

class MapSubjectTest : public ::testing::TestWithParam<int> {
 protected:
  MapSubjectTest() : on_disk_(ring_table()), table_(on_disk_.grid()) {}

  testing::TableOnDisk on_disk_;
  const CheckedTable& table_;
};

// The tallies of the check's sink, each point's interpolated and in-field marks, against
// the cell of the point worked out here in double precision from its place.
TEST_P(MapSubjectTest, TalliesEachPointsCellAndTheMetalAroundIt) {
  const int side = GetParam();
  std::vector<int> places;
  const MeshMade made =
      lay_out_map(table_, side, 0.15f,
                  [&places](const MapMesh&, int place, const float*) { places.push_back(place); });
  ASSERT_TRUE(made.mesh) << made.fault;
  const MapMesh& mesh = *made.mesh;
  std::vector<int> in_order(map_planes);
  for (int place = 0; place < map_planes; ++place)
    in_order[static_cast<std::size_t>(place)] = place;
  EXPECT_EQ(places, in_order);

  // The map reaches the radial line within XAPER = 1.995 cm (L = 21, r = 2.0) and the last
  // longitudinal line (K = 61).
  const int LMAX = 21;
  const int KMAX = 61;
  EXPECT_EQ(mesh.index.LMAX, LMAX);
  EXPECT_EQ(mesh.index.KMAX, KMAX);
  EXPECT_EQ(table_.index().LMAX, r_increments + 1);  // the table's own, as read
  EXPECT_EQ(table_.warnings.size(), 0u);

  const auto carries = [](int L, int K) { return !in_metal(L - 1, K - 1); };
  long interpolated = 0;
  long beside_metal = 0;
  long mismatches = 0;
  for (int place = 0; place < map_planes; ++place) {
    const int plane = side == 1 ? map_planes - place : place + 1;
    const double z = mesh.z[static_cast<std::size_t>(place)];
    EXPECT_NEAR(z, 6.0 * (plane - 1) / 98, 1e-5) << place;
    const int K = std::clamp(static_cast<int>(std::floor(z / dz)) + 1, 1, KMAX);
    for (int row = 0; row < map_rows; ++row) {
      for (int column = 0; column < map_columns; ++column) {
        const double r = std::hypot(static_cast<double>(mesh.x[static_cast<std::size_t>(column)]),
                                    static_cast<double>(mesh.y[static_cast<std::size_t>(row)]));
        const int L = std::clamp(static_cast<int>(std::floor(r / dr)) + 1, 1, LMAX);
        const bool edge = L == LMAX || K == KMAX;
        const bool expect_interpolated = !edge;
        const int L1 = edge ? L : L + 1;
        const int K1 = edge ? K : K + 1;
        const bool expect_in_field =
            carries(L, K) && carries(L1, K) && carries(L, K1) && carries(L1, K1);
        const std::size_t at = MapMesh::point(place, row, column);
        interpolated += expect_interpolated;
        beside_metal += expect_interpolated && !expect_in_field;
        if ((mesh.interpolated[at] != 0) != expect_interpolated ||
            (mesh.in_field[at] != 0) != expect_in_field) {
          if (++mismatches < 5) {
            ADD_FAILURE() << "place " << place << " row " << row << " column " << column;
          }
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
  // The metal takes some points away, the map's corners beyond the last line others.
  EXPECT_GT(beside_metal, 1000);
  EXPECT_LT(interpolated, static_cast<long>(map_points));
}

INSTANTIATE_TEST_SUITE_P(BothSides, MapSubjectTest, ::testing::Values(-1, 1));

// A table the map cannot be built from is refused with the conversion's own words.
TEST(MapSubject, AMeshRefusalIsTheConversionsLine) {
  CheckedTable table;
  const MeshMade made = lay_out_map(table, -1, 0.0f);
  EXPECT_FALSE(made.mesh);
  EXPECT_EQ(made.fault, "No on-axis longitudinal field was found: the map cannot be normalised.");
}

// s starts at the map's first plane and grows in the file's order of planes: from z min up
// for side -1, from z max down for side 1, which the tracker meets first.
TEST(MapSubject, SStartsAtTheFirstPlaneInTheFilesOrder) {
  EXPECT_EQ(s_of_table_z(2.0, 8.0, 2.0), 0.0);
  EXPECT_EQ(s_of_table_z(2.0, 8.0, 5.5), 3.5);
  EXPECT_EQ(s_of_table_z(8.0, 2.0, 8.0), 0.0);
  EXPECT_EQ(s_of_table_z(8.0, 2.0, 5.5), 2.5);
  EXPECT_EQ(s_of_table_z(8.0, 2.0, 2.0), 6.0);
}

}  // namespace
}  // namespace cavmap
