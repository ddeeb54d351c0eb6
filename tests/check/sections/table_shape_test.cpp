#include "check/sections/table_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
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

// A wall across z min from a bore of 0.4 cm outward, and a drift tube around the axis
// farther on: z min is a wall, the bore 0.4 cm, and the axis runs through metal.
TEST(TableShape, AWallAcrossZMinAndAnAxisThroughMetal) {
  Table table(11, 41, 1.0, 0.0, 4.0, [](double, double z) { return 1.0 + std::cos(z); },
              [](double r, double z) { return r * std::sin(z); }, [](double r, double) { return r; });
  table.metal([](double r, double z) { return z == 0.0 && r >= 0.4 - 1e-9; });  // the wall
  table.metal([](double r, double z) { return z >= 3.0 - 1e-9 && z <= 3.5 + 1e-9 && r < 0.25; });
  table.metal([](double r, double z) { return r < 1e-9 && std::abs(z - 2.0) < 1e-9; });  // one node
  const TableShape shape = table_shape(table.nodes);
  EXPECT_TRUE(shape.bore_from_metal);
  EXPECT_NEAR(shape.bore_cm, 0.1, 1e-12);  // the drift tube's first ring
  ASSERT_EQ(shape.axis_in_metal.size(), 1u);  // the lone node at z = 2 is no run
  EXPECT_NEAR(shape.axis_in_metal[0].first_z_cm, 3.0, 1e-12);
  EXPECT_NEAR(shape.axis_in_metal[0].last_z_cm, 3.5, 1e-12);
  // The bore is 0.1 cm here, where the wall leaves field: not a wall at z min.
  EXPECT_NE(shape.z_min_kind, ZMinKind::wall);

  Table walled(11, 41, 1.0, 0.0, 4.0, [](double, double z) { return 1.0 + std::cos(z); },
               [](double r, double z) { return r * std::sin(z); }, [](double r, double) { return r; });
  walled.metal([](double r, double z) { return z == 0.0 && r >= 0.4 - 1e-9; });
  const TableShape wall = table_shape(walled.nodes);
  EXPECT_NEAR(wall.bore_cm, 0.4, 1e-12);
  EXPECT_EQ(wall.z_min_kind, ZMinKind::wall);
  EXPECT_FALSE(wall.half_cell());
}

}  // namespace
}  // namespace cavmap
