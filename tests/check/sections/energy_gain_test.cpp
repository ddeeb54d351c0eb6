#include "check/sections/energy_gain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>

#include "check/generated_table.h"

namespace cavmap {
namespace {

using testing::GeneratedTable;
using testing::NodeField;
using testing::TableOnDisk;

// Ez = E0 + b z at every r over 0 <= z <= L: V0 = E0 L + b L^2 / 2, and at v = c the voltage
// |∫ Ez e^{ikz} dz| with ∫ e^{ikz} = (e^{ikL} - 1) / (ik), ∫ z e^{ikz} = L e^{ikL} / (ik) +
// (e^{ikL} - 1) / k^2; linear between planes and nodes, both are exact.
constexpr double e0 = 12.0;
constexpr double b = 0.25;  // MV/m per cm

TEST(EnergyGain, ALinearFieldsVoltagesAreTheirClosedFormOnEitherSideAndOffset) {
  GeneratedTable generated;
  generated.field = [](double r, double z) { return NodeField{0.1 * r, e0 + b * z, 100.0 * r}; };
  const TableOnDisk table(generated);
  const double length = generated.z(generated.z_increments) / 100;  // m
  const double slope = b * 100;                                     // MV/m per m
  const double v0 = e0 * length + slope * length * length / 2;
  const double k = 2 * std::numbers::pi * 1300e6 / 299792458.0;
  const std::complex<double> i(0.0, 1.0);
  const std::complex<double> turn = std::exp(i * (k * length));
  const std::complex<double> voltage =
      e0 * (turn - 1.0) / (i * k) + slope * (length * turn / (i * k) + (turn - 1.0) / (k * k));
  for (const int side : {-1, 1}) {
    for (const float offset : {0.0f, 0.15f}) {
      const std::string where = "side " + std::to_string(side) + " offset " + std::to_string(offset);
      const testing::ConvertedMap map = testing::converted_map(table.grid(), side, offset);
      const EnergyGainFigures figures =
          energy_gain(MapSubject{map.field, table.grid(), map.mesh, 1300.0});
      EXPECT_EQ(figures.r_cm, map.mesh.radius(figures.row, figures.column)) << where;
      EXPECT_LT(figures.r_cm, 0.1) << where;
      for (const AxisVoltage& line : {figures.map, figures.table}) {
        EXPECT_NEAR(line.v0_mv, v0, 1e-6 * v0) << where;
        EXPECT_NEAR(line.v_mv, std::abs(voltage), 1e-6 * v0) << where;
        EXPECT_NEAR(line.phase_deg, std::arg(voltage) * 180 / std::numbers::pi, 1e-4) << where;
        EXPECT_NEAR(line.transit_time_factor, std::abs(voltage) / v0, 1e-6) << where;
      }
      EXPECT_NEAR(figures.v0_difference, 0.0, 1e-6) << where;
      EXPECT_NEAR(figures.v_difference, 0.0, 1e-6) << where;
      EXPECT_NEAR(figures.phase_difference_deg, 0.0, 1e-4) << where;
    }
  }
}

// Ez changing sign within a step: ∫|Ez| is the two triangles', not |∫ Ez|. Between nodes
// z0 and z1 with Ez = 1 and -1 the integral is (z1 - z0) / 2.
TEST(EnergyGain, TheVoltageOfAFieldChangingSignWithinAStepIsItsTwoTriangles) {
  const AxisVoltage line = axis_voltage({0.0, 1.0, 3.0}, {1.0, -1.0, -1.0}, std::nullopt);
  EXPECT_DOUBLE_EQ(line.v0_mv, (0.5 + 2.0) / 100);
  EXPECT_EQ(line.v_mv, 0.0);
  EXPECT_EQ(line.transit_time_factor, 0.0);
}

}  // namespace
}  // namespace cavmap
