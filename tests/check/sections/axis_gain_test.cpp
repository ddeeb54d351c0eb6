#include "check/sections/axis_gain.h"

#include <gtest/gtest.h>

#include <optional>

namespace cavmap {
namespace {

// An on-axis line m(s) of the map, in steps of 0.5 cm from s = 0 to 4 cm.
AxisField line_of(double (*m)(double)) {
  AxisField line;
  for (int n = 0; n <= 8; ++n) {
    line.s_cm.push_back(0.5 * n);
    line.m.push_back(m(0.5 * n));
  }
  return line;
}

// Where the axis runs through metal at an end, E0 is V0 over the part that carries field:
// V0 (the field is 0 beyond it) over the whole map, E0 over the part, for either side; and
// for one half of a cell whose far end is metal, the cell's part is mirrored about the
// mid-plane, so that the cell's E0 is the half's.
TEST(AxisGain, E0IsOverThePartOfTheAxisThatCarriesField) {
  constexpr double emax = -10.0;  // MV/m: amplitudes are |EMAX|
  // z min metal up to 2 cm (a coaxial conductor): side -1 reads it from s = 0, side 1 last.
  TableShape coaxial;
  coaxial.z_min_kind = ZMinKind::wall;
  coaxial.axis_in_metal = {{0.0, 2.0}};
  coaxial.axis_field_part = AxisFieldPart{2.0, 4.0};
  struct Case {
    int side;
    double (*m)(double);
    FieldStretch part;
  };
  const auto from_z_min = [](double s) { return s <= 2.0 ? 0.0 : 1.0; };
  const auto from_z_max = [](double s) { return s >= 2.0 ? 0.0 : 1.0; };
  for (const Case& c : {Case{-1, from_z_min, {2.0, 4.0}}, Case{1, from_z_max, {0.0, 2.0}}}) {
    const HalfAndCell figures =
        half_and_cell(line_of(c.m), c.side, emax, {}, std::nullopt, 1.0, coaxial);
    // The ramp between the last node of metal and the first of field, then field: 1.75 cm.
    EXPECT_NEAR(figures.half.v0_mv, 10.0 * 1.75 / 100, 1e-12) << c.side;
    ASSERT_TRUE(figures.half.field_part) << c.side;
    EXPECT_DOUBLE_EQ(figures.half.field_part->from_s_cm, c.part.from_s_cm);
    EXPECT_DOUBLE_EQ(figures.half.field_part->to_s_cm, c.part.to_s_cm);
    EXPECT_NEAR(figures.half.e0_mv_per_m, 10.0 * 1.75 / 2.0, 1e-12) << c.side;
    EXPECT_DOUBLE_EQ(figures.half.length_cm, 4.0);
    EXPECT_FALSE(figures.cell);
    EXPECT_EQ(figures.cell_obstacle, HalfCellObstacle::z_min_wall);
  }

  // One half of a cell, its axis metal from 3 cm to z max: the cell, the side 1 map then the
  // side -1 map, carries field from s = 1 to 7 cm.
  TableShape half;
  half.z_min_kind = ZMinKind::mid_plane;
  half.axis_in_metal = {{3.0, 4.0}};
  half.axis_field_part = AxisFieldPart{0.0, 3.0};
  const HalfAndCell figures = half_and_cell(line_of([](double s) { return s >= 3.0 ? 0.0 : 1.0; }),
                                            -1, emax, {}, std::nullopt, 1.0, half);
  ASSERT_TRUE(figures.cell);
  ASSERT_TRUE(figures.cell->field_part);
  EXPECT_DOUBLE_EQ(figures.cell->field_part->from_s_cm, 1.0);
  EXPECT_DOUBLE_EQ(figures.cell->field_part->to_s_cm, 7.0);
  EXPECT_NEAR(figures.half.e0_mv_per_m, 10.0 * 2.75 / 3.0, 1e-12);
  EXPECT_NEAR(figures.cell->v0_mv, 2 * figures.half.v0_mv, 1e-12);
  EXPECT_NEAR(figures.cell->e0_mv_per_m, figures.half.e0_mv_per_m, 1e-12);

  // Without metal at an end, over the length.
  TableShape flat;
  flat.z_min_kind = ZMinKind::mid_plane;
  const HalfAndCell open =
      half_and_cell(line_of([](double) { return 1.0; }), -1, emax, {}, std::nullopt, 1.0, flat);
  EXPECT_FALSE(open.half.field_part);
  EXPECT_NEAR(open.half.e0_mv_per_m, 10.0, 1e-12);
}

}  // namespace
}  // namespace cavmap
