#include "map/map_point.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>

#include "map/map_point_model.h"
#include "map/map_test_support.h"

namespace cavmap {
namespace {

TEST(MapPoint, DecomposesTheFieldAlongTheRadialAndAzimuthalDirections) {
  // At x = 3, y = 4 (r = 5), with F1 = 2, F2 = 4, F3 = 6, EMAX = 4: A = 0.5, B = 1.5,
  // S = 0.8, C = 0.6, each rounded once. BY is 1.5 x 0.6f, one bit above the float nearest 0.9.
  const CylindricalField field{2.0f, 4.0f, 6.0f};
  struct Case {
    float EMAX;
    std::int32_t ISIDE;
  };
  for (const Case c : {Case{4.0f, -1}, Case{4.0f, 1}, Case{-4.0f, -1}, Case{-4.0f, 1}}) {
    SCOPED_TRACE(testing::Message() << "EMAX " << c.EMAX << ", side " << c.ISIDE);
    const float amplitude_sign = c.EMAX < 0.0f ? -1.0f : 1.0f;
    const float electric_sign = c.ISIDE == 1 ? -amplitude_sign : amplitude_sign;

    const MapRecord record = decompose(3.0f, 4.0f, 5.0f, field, c.EMAX, c.ISIDE);

    EXPECT_EQ(record.EX, electric_sign * 0.3f);
    EXPECT_EQ(record.EY, electric_sign * 0.4f);
    EXPECT_EQ(record.EZ, amplitude_sign * 1.0f);
    EXPECT_EQ(record.BX, amplitude_sign * -1.2f);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(record.BY * amplitude_sign), 0x3f666667u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(record.BZ), 0u);
  }
}

TEST(MapPoint, PointOnTheAxisHasNoTransverseField) {
  const CylindricalField field{2.0f, 4.0f, 6.0f};
  for (const std::int32_t ISIDE : {-1, 1}) {
    const MapRecord record = decompose(0.0f, 0.0f, 0.0f, field, 4.0f, ISIDE);
    // The upstream half turns EX and EY around, which leaves negative zeros.
    const std::uint32_t electric_zero = ISIDE == 1 ? 0x80000000u : 0u;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(record.EX), electric_zero) << ISIDE;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(record.EY), electric_zero) << ISIDE;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(record.BX), 0u) << ISIDE;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(record.BY), 0u) << ISIDE;
    EXPECT_EQ(record.EZ, 1.0f) << ISIDE;
  }
}

TEST(MapPoint, MiddleColumnLiesJustOffTheAxis) {
  ParameterTable table;
  FieldGrid grid;
  test_support::load_cavity(table, grid);
  std::optional<OutputMesh> mesh;
  {
    test_support::ConsoleSession session("");
    mesh = test_support::set_up_mesh(session.console(), grid, 0.0f, -1);
    session.finish();
  }
  ASSERT_TRUE(mesh.has_value());

  // XSTEP x 19 stays exact inside the fused multiply-add, so -XAPER is not quite cancelled.
  const float x = column_x(*mesh, 20);
  const float y = row_y(*mesh, 19);
  EXPECT_EQ(x, 5.2154064e-08f);
  EXPECT_EQ(y, x);
  const float r = point_radius(x, y);
  EXPECT_EQ(r, 7.3756986e-08f);
  const MapRecord record = decompose(x, y, r, {1.0f, 0.0f, 1.0f}, 1.0f, -1);
  EXPECT_EQ(record.EX, 0.70710677f);  // x / r
  EXPECT_EQ(record.EY, 0.70710677f);  // y / r
  EXPECT_EQ(column_x(*mesh, 1), -1.89999998f);
  EXPECT_EQ(column_x(*mesh, 39), 1.90000010f);
}

TEST(MapPoint, PlanesRunFromTheFirstToTheLastGridLine) {
  OutputMesh mesh{};
  mesh.ZSTEP = 10.0f / 98.0f;
  EXPECT_EQ(plane_z(mesh, 0.0f, 1), 0.0f);
  EXPECT_EQ(plane_z(mesh, 0.0f, 50), 5.0f);
  EXPECT_EQ(plane_z(mesh, 0.0f, 99), 10.0f);
}

}  // namespace
}  // namespace cavmap
