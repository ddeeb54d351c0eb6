#include "check/sections/table_physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "check/generated_table.h"

namespace cavmap {
namespace {

using testing::GeneratedTable;
using testing::NodeField;
using testing::TableOnDisk;

// Er = a r, Ez = E0 + b z, H = c r (MV/m, A/m, r and z in cm). In SI units, per metre:
// div E = (2 a + b) 10^8 V/m^2 everywhere, and curl H = (1/r) d(r H)/dr = 200 c A/m^2 along z.
constexpr double a = 0.8;
constexpr double b = 0.25;
constexpr double e0 = 12.0;
constexpr double c = 300.0;
NodeField linear_field(double r, double z) {
  return {a * r, e0 + b * z, c * r};
}

// Ampere's frequency over the interior nodes off the axis, from the closed form.
double ampere_mhz(const GeneratedTable& generated) {
  double curl_dot_field = 0.0;
  double field_squared = 0.0;
  for (int l = 1; l < generated.r_increments; ++l) {
    for (int k = 1; k < generated.z_increments; ++k) {
      const double er = a * generated.r(l) * 1e6;
      const double ez = (e0 + b * generated.z(k)) * 1e6;
      curl_dot_field += 200 * c * ez;
      field_squared += er * er + ez * ez;
    }
  }
  return curl_dot_field / (vacuum_permittivity * field_squared) / (2 * std::numbers::pi) / 1e6;
}

TEST(TablePhysics, ALinearFieldHasItsClosedFormDivergenceAndFrequency) {
  GeneratedTable generated;
  generated.field = linear_field;
  const TableOnDisk table(generated);
  const testing::ConvertedMap map = testing::converted_map(table.grid(), -1, 0.0f);
  const TablePhysicsFigures figures =
      table_physics(MapSubject{map.field, table.grid(), map.mesh, table.grid().frequency_mhz});
  const long interior =
      static_cast<long>(generated.r_increments - 1) * (generated.z_increments - 1);
  EXPECT_EQ(figures.nodes, interior);
  const double expected = ampere_mhz(generated);
  EXPECT_NEAR(figures.ampere_mhz / expected, 1.0, 1e-6);
  ASSERT_TRUE(figures.stated_mhz);
  EXPECT_EQ(*figures.stated_mhz, 1300.0);
  EXPECT_NEAR(figures.difference, expected / 1300.0 - 1, 1e-6);

  ASSERT_TRUE(figures.divergence);
  EXPECT_EQ(figures.divergence->nodes, interior);
  double largest_e = 0.0;
  for (int l = 0; l <= generated.r_increments; ++l) {
    for (int k = 0; k <= generated.z_increments; ++k) {
      largest_e =
          std::max(largest_e, std::hypot(a * generated.r(l), e0 + b * generated.z(k)) * 1e6);
    }
  }
  const double divergence = (2 * a + b) * 1e8;
  const double spacing = std::min(generated.dr, generated.dz) / 100;
  EXPECT_NEAR(figures.divergence->largest, divergence * spacing / largest_e,
              1e-5 * divergence * spacing / largest_e);
  EXPECT_NEAR(figures.divergence->rms, divergence * spacing / largest_e,
              1e-5 * divergence * spacing / largest_e);
}

// Across a metal wall E jumps: the divergence is taken only at nodes whose four neighbours
// and itself carry field; Ampere's law over every interior node.
TEST(TablePhysics, TheDivergenceLeavesOutEveryNodeBesideMetal) {
  GeneratedTable generated;
  generated.field = linear_field;
  generated.metal = [](double r, double z) { return r > 0.9 && r < 1.3 && z > 2.4 && z < 3.1; };
  const TableOnDisk table(generated);
  const testing::ConvertedMap map = testing::converted_map(table.grid(), -1, 0.0f);
  const TablePhysicsFigures figures =
      table_physics(MapSubject{map.field, table.grid(), map.mesh, std::nullopt});
  long off_walls = 0;
  for (int l = 1; l < generated.r_increments; ++l) {
    for (int k = 1; k < generated.z_increments; ++k) {
      bool beside = false;
      for (const auto& [dl, dk] : {std::pair{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        beside = beside || generated.metal_at(l + dl, k + dk);
      }
      off_walls += !beside;
    }
  }
  EXPECT_EQ(figures.nodes,
            static_cast<long>(generated.r_increments - 1) * (generated.z_increments - 1));
  ASSERT_TRUE(figures.divergence);
  EXPECT_EQ(figures.divergence->nodes, off_walls);
  // Off the walls the divergence is the linear field's, the same at every node.
  EXPECT_NEAR(figures.divergence->rms / figures.divergence->largest, 1.0, 1e-5);
  EXPECT_FALSE(figures.stated_mhz);
}

// A figure off by a factor a unit fault explains names that fault; with a stated frequency
// both the units and the stated figure are suspected where the factor fits either.
TEST(TablePhysics, AFactorOfAUnitFaultNamesIt) {
  using F = SuspectedFault;
  struct Case {
    double figure;
    std::optional<double> stated;
    std::vector<SuspectedFault> faults;
  };
  const Case cases[] = {
      {1300.0, 1300.0, {}},
      {130.0, 1300.0, {F::lengths_mm_as_cm, F::stated_ten_times_high}},
      {13000.0, 1300.0, {F::lengths_cm_as_mm, F::stated_ten_times_low}},
      {1.3, 1300.0, {F::stated_in_khz}},
      {1300.0, std::nullopt, {}},
      // Without one, every unit fault whose corrected figure lies within 10 MHz to 30 GHz.
      {1.3e-3,
       std::nullopt,
       {F::e_in_volts_lengths_in_mm, F::e_in_volts}},
      {0.01, std::nullopt, {F::e_in_volts}},
      {1.3e9, std::nullopt, {F::factor_of_a_million}},
      {-5.0, std::nullopt, {}},
  };
  for (const Case& one : cases)
    EXPECT_EQ(suspected_faults(one.figure, one.stated), one.faults) << one.figure;
}

}  // namespace
}  // namespace cavmap
