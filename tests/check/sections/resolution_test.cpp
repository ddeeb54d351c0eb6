#include "check/sections/resolution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "check/generated_table.h"

namespace cavmap {
namespace {

using testing::ConvertedMap;
using testing::GeneratedTable;
using testing::NodeField;
using testing::TableOnDisk;

// A field linear in r and z: its bilinear interpolation and its spline are the field itself.
NodeField linear_field(double r, double z) {
  return {0.5 * r + 0.2 * z, 10.0 + 0.3 * z - 0.4 * r, 200.0 + 30.0 * r};
}

long points_within(const MapMesh& mesh) {
  long within = 0;
  for (int row = 0; row < map_rows; ++row) {
    for (int column = 0; column < map_columns; ++column) within += mesh.within(row, column);
  }
  return within * map_planes;
}

TEST(Resolution, ALinearFieldIsInterpolatedExactly) {
  GeneratedTable generated;
  generated.field = linear_field;
  const TableOnDisk table(generated);
  const ConvertedMap map = testing::converted_map(table.grid(), -1, 0.0f);
  const ResolutionFigures figures =
      resolution(MapSubject{map.field, table.grid(), map.mesh, std::nullopt});
  EXPECT_LT(figures.largest, 1e-6);
  EXPECT_LT(figures.rms, 1e-6);
  EXPECT_EQ(figures.near_metal, 0);
  EXPECT_EQ(figures.points, points_within(map.mesh));
}

// Ez = E0 cos(kz z): between nodes h apart the bilinear interpolation lies below the field
// by up to E0 (h kz)^2 / 8, where the spline through the nodes errs by a few E0 (h kz)^4 / 384.
// The figure is the first's largest over the map's planes, worked out here from the cosine.
// H = H0 + H1 cos(kz z) errs by H1 / (H0 + H1) of that, in units of its own largest |H|.
TEST(Resolution, ACosineAlongZIsMissedByItsLinearInterpolationError) {
  GeneratedTable generated;
  const double kz = 2.4;  // 1/cm: h kz = 0.3
  generated.field = [kz](double, double z) {
    return NodeField{0.0, 10.0 * std::cos(kz * z), 100.0 + 20.0 * std::cos(kz * z)};
  };
  const TableOnDisk table(generated);
  const ConvertedMap map = testing::converted_map(table.grid(), -1, 0.0f);
  const ResolutionFigures figures =
      resolution(MapSubject{map.field, table.grid(), map.mesh, std::nullopt});
  double expected = 0.0;
  double squares = 0.0;
  for (int plane = 0; plane < map_planes; ++plane) {
    const double z = map.mesh.z[static_cast<std::size_t>(plane)];
    const int k =
        std::min(static_cast<int>(std::floor(z / generated.dz)), generated.z_increments - 1);
    const double u = z / generated.dz - k;
    const double linear =
        (1 - u) * std::cos(kz * generated.z(k)) + u * std::cos(kz * generated.z(k + 1));
    expected = std::max(expected, std::fabs(linear - std::cos(kz * z)));
    squares += std::pow(linear - std::cos(kz * z), 2);
  }
  const double spline_error = 5 * std::pow(generated.dz * kz, 4) / 384;
  ASSERT_GT(expected, 0.005);
  EXPECT_NEAR(figures.largest, expected, 2 * spline_error + 1e-6);
  EXPECT_EQ(figures.component, "Ez");
  EXPECT_EQ(figures.near_metal, 0);
  // Every point of a plane alike, over the three components (Er without difference).
  const double h_part = 20.0 / 120.0;
  EXPECT_NEAR(figures.rms, std::sqrt(squares * (1 + h_part * h_part) / map_planes / 3),
              2 * spline_error + 1e-6);
}

// A block of metal inside the table: a point is left out when any node of the 4 x 4 nodes
// around its cell is metal (a corner of its cell is next to metal, in r, z or diagonally).
TEST(Resolution, APointIsLeftOutWhenACornerOfItsCellIsNextToMetal) {
  struct Block {
    double r_low, r_high, z_low, z_high;
  };
  // Inside the table; against the axis; a single node.
  for (const Block block :
       {Block{0.9, 1.3, 2.4, 3.1}, Block{-1.0, 0.3, 4.0, 4.3}, Block{1.2, 1.3, 1.2, 1.3}}) {
    GeneratedTable generated;
    generated.field = linear_field;
    generated.metal = [block](double r, double z) {
      return r > block.r_low && r < block.r_high && z > block.z_low && z < block.z_high;
    };
    const TableOnDisk table(generated);
    const ConvertedMap map = testing::converted_map(table.grid(), -1, 0.0f);
    const ResolutionFigures figures =
        resolution(MapSubject{map.field, table.grid(), map.mesh, std::nullopt});
    long left_out = 0;
    for (int plane = 0; plane < map_planes; ++plane) {
      const double z = map.mesh.z[static_cast<std::size_t>(plane)];
      const int k =
          std::clamp(static_cast<int>(std::floor(z / generated.dz)), 0, generated.z_increments - 1);
      for (int row = 0; row < map_rows; ++row) {
        for (int column = 0; column < map_columns; ++column) {
          if (!map.mesh.within(row, column)) continue;
          const double r = map.mesh.radius(row, column);
          const int l = std::clamp(static_cast<int>(std::floor(r / generated.dr)), 0,
                                   generated.r_increments - 1);
          bool near = false;
          for (int a = l - 1; a <= l + 2; ++a) {
            for (int b = k - 1; b <= k + 2; ++b) {
              near = near || (a >= 0 && a <= generated.r_increments && b >= 0 &&
                              b <= generated.z_increments && generated.metal_at(a, b));
            }
          }
          left_out += near;
        }
      }
    }
    ASSERT_GT(left_out, 0) << block.r_low;
    EXPECT_EQ(figures.near_metal, left_out) << block.r_low;
    EXPECT_EQ(figures.points + figures.near_metal, points_within(map.mesh)) << block.r_low;
  }
}

}  // namespace
}  // namespace cavmap
