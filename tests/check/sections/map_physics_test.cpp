#include "check/sections/map_physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "check/generated_table.h"
#include "check/sections/table_physics.h"

namespace cavmap {
namespace {

using testing::GeneratedTable;
using testing::NodeField;
using testing::TableOnDisk;

// Er = a r, Ez = E0 + b z, H = c r: in x, y, z E = (a x, a y, E0 + b z) and H = c (-y, x, 0),
// linear, so central differences on the map's mesh are exact: div E = (2 a + b) 10^8 V/m^2
// and curl H = (0, 0, 200 c) A/m^2 (r and z in cm, E in MV/m, H in A/m).
constexpr double a = 0.8;
constexpr double b = 0.25;
constexpr double e0 = 12.0;
constexpr double c = 300.0;

TEST(MapPhysics, ALinearFieldHasItsClosedFormDivergenceAndFrequencyOnBothSides) {
  GeneratedTable generated;
  generated.field = [](double r, double z) { return NodeField{a * r, e0 + b * z, c * r}; };
  const TableOnDisk table(generated);
  for (const int side : {-1, 1}) {
    for (const float offset : {0.0f, 0.15f}) {
      const std::string where =
          "side " + std::to_string(side) + " offset " + std::to_string(offset);
      const testing::ConvertedMap map = testing::converted_map(table.grid(), side, offset);
      const MapMesh& mesh = map.mesh;
      const MapPhysicsFigures figures =
          map_physics(MapSubject{map.field, table.grid(), mesh, std::nullopt});
      // A point interpolates the table where it lies below the last radial line in use and
      // before the table's last z; it is used with its six neighbours.
      const double last_r = (mesh.index.LMAX - 1) * generated.dr;
      const double last_z = generated.z(generated.z_increments);
      const auto interpolated = [&](int p, int j, int i) {
        return mesh.radius(j, i) < last_r && mesh.z[static_cast<std::size_t>(p)] < last_z;
      };
      long used = 0;
      double largest_e = 0.0;
      double curl_dot_field = 0.0;
      double field_squared = 0.0;
      for (int p = 1; p + 1 < map_planes; ++p) {
        for (int j = 1; j + 1 < map_rows; ++j) {
          for (int i = 1; i + 1 < map_columns; ++i) {
            if (!(interpolated(p, j, i) && interpolated(p - 1, j, i) && interpolated(p + 1, j, i) &&
                  interpolated(p, j - 1, i) && interpolated(p, j + 1, i) &&
                  interpolated(p, j, i - 1) && interpolated(p, j, i + 1))) {
              continue;
            }
            ++used;
            const double x = mesh.x[static_cast<std::size_t>(i)];
            const double y = mesh.y[static_cast<std::size_t>(j)];
            const double z = mesh.z[static_cast<std::size_t>(p)];
            const double e[3] = {a * x * 1e6, a * y * 1e6, (e0 + b * z) * 1e6};
            largest_e = std::max(largest_e, std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]));
            curl_dot_field += 200 * c * e[2];
            field_squared += e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
          }
        }
      }
      EXPECT_EQ(figures.points, used) << where;
      EXPECT_EQ(figures.left_out, static_cast<long>(map_points) - used) << where;
      EXPECT_EQ(figures.divergence.points, used) << where;
      const double expected_mhz =
          curl_dot_field / (vacuum_permittivity * field_squared) / (2 * std::numbers::pi) / 1e6;
      EXPECT_NEAR(figures.ampere_mhz / expected_mhz, 1.0, 1e-4) << where;
      const double spacing = std::min({static_cast<double>(mesh.x[1] - mesh.x[0]),
                                       static_cast<double>(mesh.y[1] - mesh.y[0]),
                                       std::fabs(static_cast<double>(mesh.z_step))}) /
                             100;
      const double divergence = (2 * a + b) * 1e8 * spacing / largest_e;
      EXPECT_NEAR(figures.divergence.largest, divergence, 1e-3 * divergence) << where;
      EXPECT_NEAR(figures.divergence.rms, divergence, 1e-3 * divergence) << where;
    }
  }
}

// Beside a block of metal the map's E falls to the metal's zero: the divergence is taken only
// where a point and its neighbours take their values from nodes with field, and there it is
// the linear field's still.
TEST(MapPhysics, TheDivergenceLeavesOutThePointsBesideMetal) {
  GeneratedTable generated;
  generated.field = [](double r, double z) { return NodeField{a * r, e0 + b * z, c * r}; };
  const TableOnDisk open_table(generated);
  generated.metal = [](double r, double z) { return r > 0.6 && r < 1.1 && z > 2.4 && z < 3.1; };
  const TableOnDisk table(generated);
  const testing::ConvertedMap open_map = testing::converted_map(open_table.grid(), -1, 0.0f);
  const testing::ConvertedMap map = testing::converted_map(table.grid(), -1, 0.0f);
  const MapPhysicsFigures open =
      map_physics(MapSubject{open_map.field, open_table.grid(), open_map.mesh, std::nullopt});
  const MapPhysicsFigures figures =
      map_physics(MapSubject{map.field, table.grid(), map.mesh, std::nullopt});
  EXPECT_EQ(figures.points, open.points);
  EXPECT_LT(figures.divergence.points, open.divergence.points - 1000);
  // The largest |E| lies far from the metal, at the largest r and z: the same figures.
  EXPECT_NEAR(figures.divergence.largest, open.divergence.largest, 1e-3 * open.divergence.largest);
  EXPECT_NEAR(figures.divergence.rms, open.divergence.rms, 1e-3 * open.divergence.rms);
}

}  // namespace
}  // namespace cavmap
