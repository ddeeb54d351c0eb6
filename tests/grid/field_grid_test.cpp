#include "grid/field_grid.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace cavmap {
namespace {

constexpr std::array kPlanes{Plane::ER, Plane::EZ, Plane::HPHI};
constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kHighest = std::numeric_limits<std::int32_t>::max();

// Every node of the three planes, as bit patterns so that a changed sign of zero shows.
std::vector<std::uint32_t> all_nodes(const FieldGrid& grid) {
  std::vector<std::uint32_t> nodes;
  nodes.reserve(3 * std::size_t{NRMP} * NZMP);
  for (Plane plane : kPlanes)
    for (std::int32_t K = 1; K <= NZMP; ++K)
      for (std::int32_t L = 1; L <= NRMP; ++L)
        nodes.push_back(std::bit_cast<std::uint32_t>(grid.node(plane, L, K)));
  return nodes;
}

std::array<std::uint32_t, 13> index_and_emax(const FieldGrid& grid) {
  auto words = std::bit_cast<std::array<std::uint32_t, 12>>(grid.INDEX);
  std::array<std::uint32_t, 13> all{};
  for (std::size_t i = 0; i < words.size(); ++i) all[i] = words[i];
  all[12] = std::bit_cast<std::uint32_t>(grid.EMAX);
  return all;
}

// A value unique to each node of each plane, never zero, and exact in single precision.
float pattern(Plane plane, std::int32_t L, std::int32_t K) {
  const auto place = (static_cast<std::int32_t>(plane) * NZMP + (K - 1)) * NRMP + L;
  return static_cast<float>(place);
}

// A store whose every node holds its own pattern value.
class FilledGrid : public testing::Test {
 protected:
  FilledGrid() {
    for (Plane plane : kPlanes)
      for (std::int32_t K = 1; K <= NZMP; ++K)
        for (std::int32_t L = 1; L <= NRMP; ++L) grid.set_node(plane, L, K, pattern(plane, L, K));
  }
  FieldGrid grid;
};

TEST(FieldGrid, FreshStoreHoldsZeroEverywhere) {
  const FieldGrid grid;
  for (std::uint32_t bits : all_nodes(grid)) ASSERT_EQ(bits, 0u);  // +0.0, not -0.0
  for (std::uint32_t bits : index_and_emax(grid)) EXPECT_EQ(bits, 0u);
}

TEST(FieldGrid, NodeWrittenTwiceHoldsTheLaterValue) {
  FieldGrid grid;
  grid.set_node(Plane::EZ, 7, 11, 1.5f);
  grid.set_node(Plane::EZ, 7, 11, -2.25f);
  EXPECT_EQ(grid.node(Plane::EZ, 7, 11), -2.25f);
  EXPECT_EQ(grid.node(Plane::ER, 7, 11), 0.0f);
  EXPECT_EQ(grid.node(Plane::HPHI, 7, 11), 0.0f);
}

// No two positions or planes share a place, the corners (1, 1) and (NRMP, NZMP) included.
TEST_F(FilledGrid, EveryNodeOfEveryPlaneHasItsOwnPlace) {
  for (Plane plane : kPlanes)
    for (std::int32_t K = 1; K <= NZMP; ++K)
      for (std::int32_t L = 1; L <= NRMP; ++L)
        ASSERT_EQ(grid.node(plane, L, K), pattern(plane, L, K)) << "L=" << L << " K=" << K;
  EXPECT_EQ(grid.node(Plane::ER, 1, 1), 1.0f);
  EXPECT_EQ(grid.node(Plane::HPHI, NRMP, NZMP), 3.0f * NRMP * NZMP);
}

struct Position {
  std::int32_t L;
  std::int32_t K;
};

// Just past each edge of the capacity, where a plain row-major place would land on a
// neighbouring row or plane, and far beyond it.
constexpr Position kOutside[] = {
    {0, 1},
    {0, 2},
    {0, NZMP},
    {NRMP + 1, 1},
    {NRMP + 1, NZMP - 1},
    {NRMP + 1, NZMP},
    {1, 0},
    {NRMP, 0},
    {1, NZMP + 1},
    {NRMP, NZMP + 1},
    {0, 0},
    {NRMP + 1, NZMP + 1},
    {-1, 3},
    {kLowest, 1},
    {kHighest, 1},
    {1, kLowest},
    {1, kHighest},
    {kLowest, kHighest},
};

TEST_F(FilledGrid, WriteOutsideTheCapacityChangesNothing) {
  grid.INDEX = Index{1, 2, 3, 4, 5, 6, 7.0f, 8.0f, 9.0f, 10.0f, 11.0f, 12.0f};
  grid.EMAX = 13.0f;
  const auto nodes_before = all_nodes(grid);
  const auto index_before = index_and_emax(grid);

  for (Plane plane : kPlanes)
    for (Position at : kOutside) grid.set_node(plane, at.L, at.K, -99.0f);

  EXPECT_EQ(all_nodes(grid), nodes_before);
  EXPECT_EQ(index_and_emax(grid), index_before);
}

TEST_F(FilledGrid, ReadOutsideTheCapacityGivesZero) {
  for (Plane plane : kPlanes)
    for (Position at : kOutside)
      EXPECT_EQ(std::bit_cast<std::uint32_t>(grid.node(plane, at.L, at.K)), 0u)
          << "L=" << at.L << " K=" << at.K;
}

}  // namespace
}  // namespace cavmap
