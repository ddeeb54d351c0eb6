#include "grid/cell.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace cavmap {
namespace {

constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kHighest = std::numeric_limits<std::int32_t>::max();

struct Placement {
  const char* story;
  float origin;             // RMIN or ZMIN
  float spacing;            // DR or DZ
  std::int32_t first_line;  // LMIN or KMIN
  float coordinate;
  std::int32_t expected;
};

// The same rule in both directions, so every case runs through both functions.
const Placement kPlacements[] = {
    {"on the first grid line", 0.0f, 0.1f, 1, 0.0f, 1},
    {"first line numbered from 5", 2.0f, 0.5f, 5, 2.0f, 5},
    {"inside the third cell", 0.0f, 0.5f, 1, 1.2f, 3},
    {"on an interior grid line", -1.0f, 0.25f, 1, -0.5f, 3},
    // (R - RMIN) / DR is 1 - 2^-24; adding the bound in single precision rounds the sum to
    // 2.0, so the point lies in cell 2, where a double-precision sum would give cell 1.
    {"sum rounded in single precision", 0.0f, 1.0f, 1, 0.99999994f, 2},
    {"same fraction with the bound 0", 0.0f, 1.0f, 0, 0.99999994f, 0},
    // A quarter spacing below the first line gives 0.75 and a spacing and a half gives
    // -0.5: both truncate toward zero, to cell 0, not to -1.
    {"quarter spacing below the first line", 0.0f, 0.4f, 1, -0.1f, 0},
    {"spacing and a half below", 0.0f, 0.5f, 1, -0.75f, 0},
    {"far beyond the grid saturates", 0.0f, 0.1f, 1, 1.0e10f, kHighest},
    {"far below the grid saturates", 0.0f, 0.1f, 1, -1.0e10f, kLowest},
    {"negative spacing counts the other way", 0.0f, -0.5f, 1, -1.0f, 3},
};

TEST(Cell, PlacesAPointInTheCellOfItsLowerGridLine) {
  for (const Placement& p : kPlacements) {
    Index index;
    index.RMIN = p.origin;
    index.DR = p.spacing;
    index.LMIN = p.first_line;
    index.ZMIN = p.origin;
    index.DZ = p.spacing;
    index.KMIN = p.first_line;
    EXPECT_EQ(radial_cell(index, p.coordinate), p.expected) << p.story;
    EXPECT_EQ(longitudinal_cell(index, p.coordinate), p.expected) << p.story;
  }
}

// Each direction reads only its own origin, spacing and first line.
TEST(Cell, EachDirectionUsesItsOwnGridLines) {
  Index index;
  index.RMIN = 0.0f;
  index.DR = 0.5f;
  index.LMIN = 1;
  index.ZMIN = 10.0f;
  index.DZ = 2.0f;
  index.KMIN = 3;
  EXPECT_EQ(radial_cell(index, 1.25f), 3);
  EXPECT_EQ(longitudinal_cell(index, 15.0f), 5);
}

}  // namespace
}  // namespace cavmap
