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

// Ez = E0 + d r (1 - z / L) + b z over 0 <= z <= L, bilinear in r and z, the same at every r on
// the table's last line (where the map holds node values along r). Along the line r it is
// E + s z with E = E0 + d r and s = b - d r / L: V0 = E L + s L^2 / 2, and at v = c the voltage
// |∫ Ez e^{ikz} dz| with ∫ e^{ikz} = (e^{ikL} - 1) / (ik), ∫ z e^{ikz} = L e^{ikL} / (ik) +
// (e^{ikL} - 1) / k^2; linear between planes and nodes, both are exact.
constexpr double e0 = 12.0;
constexpr double b = 0.25;  // MV/m per cm
constexpr double d = 5.0;   // MV/m per cm

TEST(EnergyGain, ALinearFieldsVoltagesAreTheirClosedFormOnEitherSideAndOffset) {
  GeneratedTable generated;
  const double length_cm = generated.z(generated.z_increments);
  generated.field = [length_cm](double r, double z) {
    return NodeField{0.1 * r, e0 + d * r * (1 - z / length_cm) + b * z, 100.0 * r};
  };
  const TableOnDisk table(generated);
  const double length = length_cm / 100;  // m
  const double k = 2 * std::numbers::pi * 1300e6 / 299792458.0;
  const std::complex<double> i(0.0, 1.0);
  const std::complex<double> turn = std::exp(i * (k * length));
  for (const int side : {-1, 1}) {
    for (const float offset : {0.0f, 0.15f}) {
      const std::string where =
          "side " + std::to_string(side) + " offset " + std::to_string(offset);
      const testing::ConvertedMap map = testing::converted_map(table.grid(), side, offset);
      const EnergyGainFigures figures =
          energy_gain(MapSubject{map.field, table.grid(), map.mesh, 1300.0});
      // The line of the map's points nearest the axis: on it without an offset.
      EXPECT_EQ(figures.r_cm, map.mesh.radius(figures.row, figures.column)) << where;
      EXPECT_EQ(figures.r_cm < 1e-6, offset == 0.0f) << where;
      EXPECT_LT(figures.r_cm, 0.1) << where;
      const double e_line = e0 + d * figures.r_cm;
      const double slope = (b - d * figures.r_cm / length_cm) * 100;  // MV/m per m
      const double v0 = e_line * length + slope * length * length / 2;
      const std::complex<double> voltage =
          e_line * (turn - 1.0) / (i * k) +
          slope * (length * turn / (i * k) + (turn - 1.0) / (k * k));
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
