#include "check/sections/faithfulness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "check/generated_table.h"

namespace cavmap {
namespace {

using testing::ConvertedMap;
using testing::GeneratedTable;
using testing::NodeField;
using testing::TableOnDisk;

// Er, Ez and H growing with r and z; with an offset the map's rows are not its columns, so
// its largest |BX| and largest |BY| differ.
GeneratedTable growing_field() {
  GeneratedTable table;
  table.field = [](double r, double z) {
    return NodeField{0.5 * r, 10.0 + 0.1 * z, 1000.0 * r + 50.0 * z};
  };
  return table;
}

// H ten times larger on the radial line r = 1 cm than elsewhere (but on the table's last
// line, where the map holds node values along r): the map's columns sample that ring along
// the rows next to the axis (BY) closer than its rows do along the column on the axis (BX),
// so that here the largest |BY| is the larger.
GeneratedTable ring_of_h() {
  GeneratedTable table;
  const double last_z = table.z(table.z_increments);
  table.field = [last_z](double r, double z) {
    return NodeField{0.5 * r, 10.0 + 0.1 * z,
                     std::fabs(r - 1.0) < 1e-9 && z < last_z ? 1000.0 : 100.0};
  };
  return table;
}

constexpr float offset = 0.15f;

// The largest |value| of a component over the points within XAPER.
double largest_within(const ConvertedMap& map, int component) {
  double largest = 0.0;
  for (int plane = 0; plane < map_planes; ++plane) {
    for (int row = 0; row < map_rows; ++row) {
      for (int column = 0; column < map_columns; ++column) {
        if (!map.mesh.within(row, column)) continue;
        largest = std::max(
            largest, std::fabs(static_cast<double>(map.field(plane, row, column, component))));
      }
    }
  }
  return largest;
}

MapField scaled(const MapField& field, const std::array<double, map_components>& factors) {
  MapField out = field;
  for (std::size_t n = 0; n < out.values.size(); ++n) {
    out.values[n] = static_cast<float>(out.values[n] * factors[n % map_components]);
  }
  return out;
}

TEST(Faithfulness, TheConversionsOwnMapDiffersByNothing) {
  const TableOnDisk table(growing_field());
  for (const int side : {-1, 1}) {
    const ConvertedMap map = testing::converted_map(table.grid(), side, offset);
    const FaithfulLayout layout = lay_out_faithfully(map.field, table.grid(), side, offset);
    ASSERT_TRUE(layout.made.mesh) << layout.made.fault;
    EXPECT_EQ(layout.figures.e.largest, 0.0) << side;
    EXPECT_EQ(layout.figures.b.largest, 0.0) << side;
    EXPECT_EQ(layout.figures.largest_b, std::max(largest_within(map, 3), largest_within(map, 4)));
    long within = 0;
    for (int row = 0; row < map_rows; ++row) {
      for (int column = 0; column < map_columns; ++column) within += map.mesh.within(row, column);
    }
    EXPECT_EQ(layout.figures.points, within * map_planes);
    EXPECT_TRUE(faithful(layout.figures, 0.0));
  }
}

// A map whose components are scaled apart from the conversion's: E's difference is in
// units of EMAX (the map's own), B's in units of the largest |BX| or |BY| the conversion's
// map has within XAPER, whichever of the two is larger.
TEST(Faithfulness, EachComponentScaledIsMeasuredByItsOwnScale) {
  bool bx_larger = false;
  bool by_larger = false;
  for (const GeneratedTable& generated : {growing_field(), ring_of_h()}) {
    const TableOnDisk table(generated);
    const ConvertedMap map = testing::converted_map(table.grid(), -1, offset);
    const double bx = largest_within(map, 3);
    const double by = largest_within(map, 4);
    // The cases that tell the two scales apart.
    ASSERT_GT(std::fabs(bx / by - 1), 0.01) << bx << " " << by;
    bx_larger = bx_larger || bx > by;
    by_larger = by_larger || by > bx;
    const double b_scale = std::max(bx, by);
    struct Case {
      const char* what;
      std::array<double, map_components> factors;
      double e_largest;
      double b_largest;
      const char* b_component;
    };
    const Case cases[] = {
        {"BX doubled", {1, 1, 1, 2, 1, 1}, 0.0, bx / b_scale, "BX"},
        {"BY doubled", {1, 1, 1, 1, 2, 1}, 0.0, by / b_scale, "BY"},
        {"H a quarter larger than E", {1, 1, 1, 1.25, 1.25, 1}, 0.0, 0.25, nullptr},
        {"EZ half as large again",
         {1, 1, 1.5, 1, 1, 1},
         0.5 * largest_within(map, 2),
         0.0,
         nullptr},
    };
    for (const Case& c : cases) {
      const FaithfulLayout layout =
          lay_out_faithfully(scaled(map.field, c.factors), table.grid(), -1, offset);
      ASSERT_TRUE(layout.made.mesh);
      EXPECT_NEAR(layout.figures.e.largest, c.e_largest, 1e-6 * (1 + c.e_largest)) << c.what;
      EXPECT_NEAR(layout.figures.b.largest, c.b_largest, 1e-6) << c.what;
      if (c.b_component) {
        EXPECT_EQ(layout.figures.b.component, c.b_component) << c.what;
      }
      EXPECT_EQ(layout.figures.largest_b, b_scale) << c.what;
    }
  }
  EXPECT_TRUE(bx_larger && by_larger);
}

// The map of the other side, or of no offset, is found for what it is.
TEST(Faithfulness, AMapOfTheOtherSideOrWithoutTheOffsetIsNamed) {
  const TableOnDisk table(growing_field());
  struct Case {
    int made_side;
    float made_offset;
  };
  for (const Case c : {Case{1, offset}, Case{-1, 0.0f}, Case{1, 0.0f}}) {
    const ConvertedMap made = testing::converted_map(table.grid(), c.made_side, c.made_offset);
    const ConvertedMap checked = testing::converted_map(table.grid(), -1, offset);
    const MapSubject subject{made.field, table.grid(), checked.mesh, std::nullopt};
    const FaithfulLayout layout = lay_out_faithfully(made.field, table.grid(), -1, offset);
    EXPECT_FALSE(faithful(layout.figures, 1e-6)) << c.made_side << " " << c.made_offset;
    const std::optional<SettingMatch> match = matching_setting(subject, 1e-6);
    ASSERT_TRUE(match) << c.made_side << " " << c.made_offset;
    EXPECT_EQ(match->side, c.made_side);
    EXPECT_EQ(match->offset_cm, c.made_offset);
  }
}

}  // namespace
}  // namespace cavmap
