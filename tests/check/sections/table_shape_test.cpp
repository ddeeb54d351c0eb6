#include "check/sections/table_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "tm011_mode.h"

namespace cavmap {
namespace {

// A table's nodes, filled from functions of (r, z) as a solver would write them.
struct Table {
  std::vector<double> ez, er, h;
  TableNodes nodes;

  Table(int nr, int nz, double r_max, double z_first, double z_last,
        const std::function<double(double, double)>& ez_of,
        const std::function<double(double, double)>& er_of,
        const std::function<double(double, double)>& h_of) {
    nodes.nr = nr;
    nodes.nz = nz;
    nodes.dr = r_max / (nr - 1);
    nodes.z_first = z_first;
    nodes.dz = (z_last - z_first) / (nz - 1);
    ez.resize(static_cast<std::size_t>(nr) * nz);
    er.resize(ez.size());
    h.resize(ez.size());
    for (int k = 0; k < nz; ++k) {
      for (int l = 0; l < nr; ++l) {
        ez[nodes.at(l, k)] = ez_of(nodes.r(l), nodes.z(k));
        er[nodes.at(l, k)] = er_of(nodes.r(l), nodes.z(k));
        h[nodes.at(l, k)] = h_of(nodes.r(l), nodes.z(k));
      }
    }
    nodes.xaper = 0.95 * r_max;
    refresh();
  }
  // Metal: every component zero at the nodes where inside(r, z) holds.
  void metal(const std::function<bool(double, double)>& inside) {
    for (int k = 0; k < nodes.nz; ++k)
      for (int l = 0; l < nodes.nr; ++l)
        if (inside(nodes.r(l), nodes.z(k))) ez[nodes.at(l, k)] = er[nodes.at(l, k)] = h[nodes.at(l, k)] = 0.0;
    refresh();
  }
  void refresh() {
    nodes.ez = ez;
    nodes.er = er;
    nodes.h = h;
    nodes.emax = 0.0;
    for (int k = 0; k < nodes.nz; ++k)
      if (std::abs(ez[nodes.at(0, k)]) > std::abs(nodes.emax)) nodes.emax = ez[nodes.at(0, k)];
  }
};

Table tm011_table(double z_first, double z_last, int nz) {
  return Table(41, nz, tm011::kCavityRadius, z_first, z_last, tm011::ez, tm011::er, tm011::hphi);
}

// The bundled sample: a whole TM011 cavity, its Ez changing sign about its middle; its end
// wall at z min looks like a mirror plane, as the field alone cannot tell them apart.
TEST(TableShape, TheSampleIsAWholeAntisymmetricCell) {
  const Table table = tm011_table(0.0, tm011::kCavityLength, 161);
  const TableShape shape = table_shape(table.nodes);
  EXPECT_EQ(shape.z_min_kind, ZMinKind::mid_plane);
  EXPECT_EQ(shape.whole_cell_kind, WholeCellKind::antisymmetric);
  EXPECT_NEAR(shape.whole_cell_mid_z_cm, tm011::kCavityLength / 2.0, 1e-12);
  EXPECT_NEAR(shape.antisymmetry_deviation, 0.0, 1e-12);
  EXPECT_NEAR(shape.symmetry_deviation, 2.0, 1e-12);
  EXPECT_DOUBLE_EQ(shape.peak_z_cm, 0.0);
  EXPECT_DOUBLE_EQ(shape.peak_ez, tm011::kPeakEz);
  EXPECT_TRUE(shape.axis_in_metal.empty());
  EXPECT_FALSE(shape.bore_from_metal);
  EXPECT_DOUBLE_EQ(shape.bore_cm, table.nodes.xaper);
  EXPECT_FALSE(shape.half_cell());
}

// The half of the sample from its end wall to its middle: the half of a cell whose mirror
// plane is z min, the other end where Ez has fallen to zero.
TEST(TableShape, TheSampleUpToItsMiddleIsAHalfCell) {
  const TableShape shape = table_shape(tm011_table(0.0, tm011::kCavityLength / 2.0, 81).nodes);
  EXPECT_EQ(shape.z_min_kind, ZMinKind::mid_plane);
  EXPECT_LT(shape.z_min_er_fraction, 1e-12);
  EXPECT_LT(shape.z_min_slope_fraction, kMirrorSlopeFraction);
  EXPECT_EQ(shape.whole_cell_kind, WholeCellKind::none);
  EXPECT_TRUE(shape.half_cell());
}

// From the middle on, z min is where Ez changes sign and Er peaks: no mirror plane.
TEST(TableShape, TheSampleFromItsMiddleStartsOnNeither) {
  const TableShape shape =
      table_shape(tm011_table(tm011::kCavityLength / 2.0, tm011::kCavityLength, 81).nodes);
  EXPECT_EQ(shape.z_min_kind, ZMinKind::neither);
  EXPECT_GT(shape.z_min_er_fraction, kMirrorErFraction);
  EXPECT_EQ(shape.whole_cell_kind, WholeCellKind::none);
  EXPECT_DOUBLE_EQ(shape.peak_z_cm, tm011::kCavityLength);
  EXPECT_FALSE(shape.half_cell());
}

// A symmetric gap: Ez even about the middle of the z range.
TEST(TableShape, ASymmetricFieldIsAWholeSymmetricCell) {
  const auto ez = [](double r, double z) { return 5.0 * std::exp(-(z - 3.0) * (z - 3.0)) * (1 + 0.1 * r); };
  const auto er = [](double r, double z) { return 5.0 * r * (z - 3.0) * std::exp(-(z - 3.0) * (z - 3.0)); };
  const auto h = [](double r, double) { return 100.0 * r; };
  const TableShape shape = table_shape(Table(11, 61, 1.0, 1.0, 5.0, ez, er, h).nodes);
  EXPECT_EQ(shape.whole_cell_kind, WholeCellKind::symmetric);
  EXPECT_NEAR(shape.whole_cell_mid_z_cm, 3.0, 1e-12);
  EXPECT_NEAR(shape.peak_z_cm, 3.0, 1e-12);
  EXPECT_EQ(shape.z_min_kind, ZMinKind::neither);  // Er and the slope are far from zero there
}

// A wall across z min from r = 0.4 cm outward, and a drift tube around the axis farther on,
// solid to the axis: the bore is the wall's 0.4 cm (the tube's metal lies where the axis
// itself is metal, and bounds no opening), z min is a wall, said by its runs along r, and
// the axis runs through metal in the middle, which leaves E0's length whole.
TEST(TableShape, AWallAcrossZMinAndAnAxisThroughMetal) {
  Table table(11, 41, 1.0, 0.0, 4.0, [](double, double z) { return 1.0 + std::cos(z); },
              [](double r, double z) { return r * std::sin(z); }, [](double r, double) { return r; });
  table.metal([](double r, double z) { return z == 0.0 && r >= 0.4 - 1e-9; });  // the wall
  table.metal([](double r, double z) { return z >= 3.0 - 1e-9 && z <= 3.5 + 1e-9 && r < 0.25; });
  table.metal([](double r, double z) { return r < 1e-9 && std::abs(z - 2.0) < 1e-9; });  // one node
  const TableShape shape = table_shape(table.nodes);
  EXPECT_TRUE(shape.bore_from_metal);
  EXPECT_NEAR(shape.bore_cm, 0.4, 1e-12);
  ASSERT_EQ(shape.axis_in_metal.size(), 1u);  // the lone node at z = 2 is no run
  EXPECT_NEAR(shape.axis_in_metal[0].first_z_cm, 3.0, 1e-12);
  EXPECT_NEAR(shape.axis_in_metal[0].last_z_cm, 3.5, 1e-12);
  EXPECT_FALSE(shape.axis_field_part);
  EXPECT_EQ(shape.z_min_kind, ZMinKind::wall);
  EXPECT_EQ(shape.obstacle(), HalfCellObstacle::z_min_wall);
  ASSERT_EQ(shape.z_min_runs.size(), 2u);
  EXPECT_TRUE(shape.z_min_runs[0].with_field);
  EXPECT_NEAR(shape.z_min_runs[0].first_r_cm, 0.0, 1e-12);
  EXPECT_NEAR(shape.z_min_runs[0].last_r_cm, 0.3, 1e-12);
  EXPECT_FALSE(shape.z_min_runs[1].with_field);
  EXPECT_NEAR(shape.z_min_runs[1].first_r_cm, 0.4, 1e-12);
  EXPECT_NEAR(shape.z_min_runs[1].last_r_cm, 1.0, 1e-12);

  // Without the wall, the drift tube bounds nothing: no bore of metal, and z min is no wall.
  Table tube(
      11, 41, 1.0, 0.0, 4.0, [](double, double z) { return 1.0 + std::cos(z); },
      [](double r, double z) { return r * std::sin(z); }, [](double r, double) { return r; });
  tube.metal([](double r, double z) { return z >= 3.0 - 1e-9 && z <= 3.5 + 1e-9 && r < 0.25; });
  const TableShape open = table_shape(tube.nodes);
  EXPECT_FALSE(open.bore_from_metal);
  EXPECT_NE(open.z_min_kind, ZMinKind::wall);
}

// A coaxial resonator's table: the inner conductor, solid from the axis to r = 0.45 cm, runs
// from z min to z = 2.5 cm; the outer end wall at z max leaves an opening of r < 0.7 cm. The
// axis is metal from z min, so z min is a wall, its nodes without field from r = 0 to 0.4 cm
// and with field from 0.5 cm; the bore is the end wall's opening, not a radial step into the
// conductor; and E0's part of the axis runs from the conductor's tip to z max.
TEST(TableShape, ACoaxialTableIsAWallWithItsBoreBeyondTheInnerConductor) {
  Table table(
      11, 41, 1.0, 0.0, 4.0, [](double, double z) { return std::sin(z / 2); },
      [](double r, double z) { return 0.1 * r * std::cos(z / 2); },
      [](double r, double) { return 1.0 + r; });
  table.metal([](double r, double z) { return r < 0.45 && z <= 2.5 + 1e-9; });
  table.metal([](double r, double z) { return z >= 4.0 - 1e-9 && r >= 0.7 - 1e-9; });
  const TableShape shape = table_shape(table.nodes);
  EXPECT_EQ(shape.z_min_kind, ZMinKind::wall);
  ASSERT_EQ(shape.z_min_runs.size(), 2u);
  EXPECT_FALSE(shape.z_min_runs[0].with_field);
  EXPECT_NEAR(shape.z_min_runs[0].last_r_cm, 0.4, 1e-12);
  EXPECT_TRUE(shape.z_min_runs[1].with_field);
  EXPECT_NEAR(shape.z_min_runs[1].first_r_cm, 0.5, 1e-12);
  EXPECT_NEAR(shape.z_min_runs[1].last_r_cm, 1.0, 1e-12);
  EXPECT_TRUE(shape.bore_from_metal);
  EXPECT_NEAR(shape.bore_cm, 0.7, 1e-12);
  ASSERT_TRUE(shape.axis_field_part);
  EXPECT_NEAR(shape.axis_field_part->from_cm, 2.5, 1e-12);
  EXPECT_NEAR(shape.axis_field_part->to_cm, 4.0, 1e-12);
  EXPECT_FALSE(shape.half_cell());
}

// The sample from its end wall to z: on the axis Ez = E0 cos(pi z / L), which passes through
// 0 at L / 2. Past it by enough to reach 0.02 of |EMAX| it changes sign, at L / 2 (linear
// between the nodes either side); short of that it keeps its sign. Reversing the field (EMAX
// negative) changes nothing.
TEST(TableShape, AnOnAxisEzThatChangesSignIsAStructureOfItsOwn) {
  struct Case {
    double z_last;
    double sign;
    bool changes;
  };
  const double length = tm011::kCavityLength;
  for (const Case& c : {Case{4.8, 1.0, true}, Case{4.8, -1.0, true}, Case{3.2 + 0.02, 1.0, false},
                        Case{3.2, -1.0, false}}) {
    const auto scaled = [&](double (*f)(double, double)) {
      return [f, &c](double r, double z) { return c.sign * f(r, z); };
    };
    const Table table(41, 161, tm011::kCavityRadius, 0.0, c.z_last, scaled(tm011::ez),
                      scaled(tm011::er), scaled(tm011::hphi));
    const TableShape shape = table_shape(table.nodes);
    const double opposite = std::max(0.0, -std::cos(std::numbers::pi * c.z_last / length));
    EXPECT_NEAR(shape.opposite_fraction, opposite, 1e-9) << c.z_last;
    EXPECT_EQ(shape.sign_change_z_cm.has_value(), c.changes) << c.z_last;
    EXPECT_EQ(shape.whole_cell_kind, WholeCellKind::none);
    EXPECT_EQ(shape.z_min_kind, ZMinKind::mid_plane);
    if (c.changes) {
      // cos has no curvature at its zero: the linear crossing errs by (k h)^3 / 12 / k at
      // most, k = pi / L and h the step, 1e-7 cm here.
      const double k = std::numbers::pi / length;
      const double h = c.z_last / 160;
      EXPECT_NEAR(*shape.sign_change_z_cm, length / 2, std::pow(k * h, 3) / 12 / k);
      EXPECT_EQ(shape.obstacle(), HalfCellObstacle::sign_change);
    } else {
      EXPECT_TRUE(shape.half_cell());
    }
  }
}

// The mirror plane is judged at every node of z min inside the bore: Er off the axis alone,
// with the axis flat, makes z min no mirror plane from 0.01 of |EMAX| on.
TEST(TableShape, ErOffTheAxisAtZMinIsJudgedAtEveryNodeInsideTheBore) {
  for (const double er_of_emax : {0.0, 0.009, 0.011, 0.074}) {
    Table table = tm011_table(0.0, tm011::kCavityLength / 2.0, 81);
    for (int l = 1; l < table.nodes.nr; ++l) {
      if (table.nodes.r(l) > 2.0 && table.nodes.r(l) < 3.0)
        table.er[table.nodes.at(l, 0)] = er_of_emax * tm011::kPeakEz;
    }
    table.refresh();
    const TableShape shape = table_shape(table.nodes);
    EXPECT_NEAR(shape.z_min_er_fraction, er_of_emax, 1e-12);
    EXPECT_EQ(shape.z_min_kind,
              er_of_emax <= kMirrorErFraction ? ZMinKind::mid_plane : ZMinKind::neither)
        << er_of_emax;
    EXPECT_EQ(shape.half_cell(), er_of_emax <= kMirrorErFraction) << er_of_emax;
  }
}

}  // namespace
}  // namespace cavmap
