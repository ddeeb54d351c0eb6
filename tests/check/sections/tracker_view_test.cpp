#include "check/sections/tracker_view.h"

#include <gtest/gtest.h>

#include <cmath>

#include "check/generated_table.h"

namespace cavmap {
namespace {

using testing::ConvertedMap;
using testing::GeneratedTable;
using testing::NodeField;
using testing::TableOnDisk;

// Er = a r (z_end - z), Ez = E0 + b z and H = c r (z_end - z) are linear in each of x, y and
// z (EX = a x (z_end - z), BY = c x (z_end - z), ...): the conversion's map holds them and a
// tracker reads them between its points exactly, from any azimuth. At z_end, the table's
// last line, where the map holds node values along r, Er and H vanish and Ez is the same
// at every r.
constexpr double z_end = 6.0;
NodeField linear_field(double r, double z) {
  return {0.8 * r * (z_end - z), 12.0 + 0.25 * z, 300.0 * r * (z_end - z)};
}

// The radial lines compared: those within XAPER (0.95 of the table's r maximum).
long lines_within(const GeneratedTable& generated, const MapMesh& mesh) {
  long lines = 0;
  for (int l = 0; l <= generated.r_increments; ++l) lines += generated.r(l) <= mesh.xaper;
  return lines;
}

constexpr double bore = 1.0;  // cm
// A ring of metal from the bore outward over 2 < z < 3.5 cm.
bool iris(double r, double z) {
  return r >= bore - 1e-9 && z > 2.0 && z < 3.5;
}

// Within r = 1.5 cm the map is read between points that interpolate the table; the last
// radial line within XAPER (1.875 cm) is read towards the map's points beyond it, which hold
// that line's values out to the map's edge, and differs there alone.
TEST(TrackerView, ALinearFieldIsReadBackExactlyFromEveryAzimuthOnBothSides) {
  GeneratedTable generated;
  generated.field = linear_field;
  const TableOnDisk table(generated);
  for (const int side : {-1, 1}) {
    for (const float offset : {0.0f, 0.15f}) {
      const ConvertedMap map = testing::converted_map(table.grid(), side, offset);
      const TrackerViewFigures figures =
          tracker_view(MapSubject{map.field, table.grid(), map.mesh, std::nullopt}, 1.5);
      const std::string where =
          "side " + std::to_string(side) + " offset " + std::to_string(offset);
      EXPECT_EQ(figures.nodes, lines_within(generated, map.mesh) * (generated.z_increments + 1))
          << where;
      EXPECT_EQ(figures.without_field, 0) << where;
      ASSERT_TRUE(figures.largest) << where;
      EXPECT_GT(figures.largest->r_cm, 1.8) << where;
      EXPECT_GT(figures.rms, figures.rms_beam) << where;
      long beam_lines = 0;
      for (int l = 0; l <= generated.r_increments; ++l) beam_lines += generated.r(l) <= 1.5;
      EXPECT_EQ(figures.beam_nodes, beam_lines * (generated.z_increments + 1)) << where;
      EXPECT_LT(figures.rms_beam, 1e-6) << where;
      ASSERT_TRUE(figures.largest_beam) << where;
      EXPECT_LT(figures.largest_beam->largest, 1e-5) << where;
      ASSERT_TRUE(figures.axis) << where;
      EXPECT_LT(figures.axis->largest, 1e-6) << where;
      // The axis figure in units of EMAX, the on-axis Ez at the table's last node.
      const double emax = 12.0 + 0.25 * generated.z(generated.z_increments);
      EXPECT_NEAR(figures.axis->table, (12.0 + 0.25 * figures.axis->z_cm) / emax, 1e-6) << where;
      // The offset moves the rows: nodes beyond them are counted, not compared.
      if (offset == 0.0f) {
        EXPECT_EQ(figures.outside, 0) << where;
      } else {
        EXPECT_GT(figures.outside, 0) << where;
      }
    }
  }
}

// Below a bore of metal the beam region is the nodes strictly inside the bore; the map's
// points well outside it change the all-nodes figures and leave the beam region's alone.
TEST(TrackerView, TheBeamRegionBelowABoreIsMeasuredOnItsOwn) {
  GeneratedTable generated;
  generated.field = linear_field;
  generated.metal = iris;
  const TableOnDisk table(generated);
  ConvertedMap map = testing::converted_map(table.grid(), -1, 0.0f);
  const long lines = lines_within(generated, map.mesh);
  long metal = 0;
  long below = 0;
  long up_to = 0;
  for (int l = 0; l < lines; ++l) {
    for (int k = 0; k <= generated.z_increments; ++k) {
      const bool field = !generated.metal_at(l, k);
      metal += !field;
      below += field && generated.r(l) < bore;
      up_to += field && generated.r(l) <= bore;
    }
  }
  ASSERT_GT(up_to, below);
  const MapSubject subject{map.field, table.grid(), map.mesh, std::nullopt};
  const TrackerViewFigures clean = tracker_view(subject, bore, true);
  EXPECT_EQ(clean.beam_nodes, below);
  EXPECT_EQ(clean.without_field, metal);
  EXPECT_EQ(clean.nodes + clean.without_field, lines * (generated.z_increments + 1));
  EXPECT_TRUE(clean.beam_below_radius);
  EXPECT_EQ(clean.beam_radius_cm, bore);
  EXPECT_EQ(tracker_view(subject, bore, false).beam_nodes, up_to);

  // EZ raised at every point beyond r = 1.5 cm, which no node below the bore reads.
  for (int plane = 0; plane < map_planes; ++plane) {
    for (int row = 0; row < map_rows; ++row) {
      for (int column = 0; column < map_columns; ++column) {
        if (map.mesh.radius(row, column) > 1.5f) {
          map.field.values[MapField::at(plane, row, column, 2)] += 0.5f;
        }
      }
    }
  }
  const TrackerViewFigures changed = tracker_view(subject, bore, true);
  EXPECT_EQ(changed.rms_beam, clean.rms_beam);
  ASSERT_TRUE(changed.largest_beam && clean.largest_beam);
  EXPECT_EQ(changed.largest_beam->largest, clean.largest_beam->largest);
  EXPECT_GT(changed.rms, clean.rms + 0.05);
  // The largest difference of all is a raised EZ, 0.5 of EMAX or nearly.
  ASSERT_TRUE(changed.largest);
  EXPECT_EQ(changed.largest->component, "Ez");
  EXPECT_GT(changed.largest->r_cm, 1.5);
  EXPECT_NEAR(changed.largest->largest, 0.5, 0.05);
}

}  // namespace
}  // namespace cavmap
