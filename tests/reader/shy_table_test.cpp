#include "reader/shy_table.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "field_file.h"
#include "reader/shy_header.h"

namespace cavmap {
namespace {

using test::Mesh;
using test::Node;
using test::record;

constexpr const char* bad_record = " Error reading in Superfish/SHY file.\n";
constexpr const char* no_spacing = " No grid spacing found in the Superfish/SHY field table.\n";

class TableLoader : public test::FieldFileTest {
 protected:
  // The field file of the mesh's header and the table, read up to the table as the driver
  // does, then loaded. The console then holds only what the loading wrote.
  LoadOutcome load(const Mesh& mesh, const std::string& table) {
    open_field_file(test::header(mesh) + table);
    EXPECT_TRUE(scan_header(streams, console, parameters, grid));
    skip_heading(streams);
    return load_field_table(streams, console, grid);
  }
};

// 25 x 45 nodes, more than the spacing pass looks at, so that the load pass must return to
// the first record. Every node has values of its own; EZ changes sign from line to line.
class TableOrder : public TableLoader, public ::testing::WithParamInterface<bool> {};

Node pattern_node(int K, int L) {
  const float size = static_cast<float>(K * 100 + L);
  return {K,
          L,
          static_cast<float>(K * 1000 + L),
          static_cast<float>(-1.0 + (K - 1) * 0.025),
          static_cast<float>((L - 1) * 0.05),
          K % 2 == 1 ? -size : size,
          static_cast<float>(L) * 0.5f + static_cast<float>(K)};
}

TEST_P(TableOrder, LoadsEveryNodeWhicheverCoordinateChangesFastest) {
  const bool radius_fastest = GetParam();
  const Mesh mesh{1, 45, 1, 25, -1.0, 0.1, 0.0, 1.2};
  std::string table;
  for (int outer = 1; outer <= (radius_fastest ? 45 : 25); ++outer) {
    for (int inner = 1; inner <= (radius_fastest ? 25 : 45); ++inner) {
      table += record(radius_fastest ? pattern_node(outer, inner) : pattern_node(inner, outer));
    }
  }
  table += "\n\n   \n";  // blank lines after the table

  ASSERT_EQ(load(mesh, table), LoadOutcome::done);

  EXPECT_EQ(grid.INDEX.DZ, static_cast<float>(-0.975) - static_cast<float>(-1.0));
  EXPECT_EQ(grid.INDEX.DR, static_cast<float>(0.05));
  for (int K = 1; K <= 45; ++K) {
    for (int L = 1; L <= 25; ++L) {
      const Node node = pattern_node(K, L);
      ASSERT_EQ(grid.node(Plane::EZ, L, K), node.EZ) << "L " << L << " K " << K;
      ASSERT_EQ(grid.node(Plane::ER, L, K), node.ER) << "L " << L << " K " << K;
      ASSERT_EQ(grid.node(Plane::HPHI, L, K), node.HPHI) << "L " << L << " K " << K;
    }
  }
  EXPECT_EQ(grid.node(Plane::EZ, 26, 1), 0.0f);
  EXPECT_EQ(grid.node(Plane::EZ, 1, 46), 0.0f);
  EXPECT_EQ(grid.EMAX, -4501.0f);  // the on-axis EZ of largest magnitude, K = 45
  EXPECT_EQ(console_text(), std::string(test::announcement) + std::string(test::done_step));
}

INSTANTIATE_TEST_SUITE_P(RadiusOrLength, TableOrder, ::testing::Bool());

TEST_F(TableLoader, CoordinatesJustBelowAGridLineLandOnIt) {
  // DZ 0.5 from the first and third records; z origin 0, KMIN 1.
  const std::string table =
      record({1, 1, 0, 0.0f, 0.0f, 1.0f, 0}) + record({1, 2, 0, 0.0f, 1.0f, 2.0f, 0}) +
      record({2, 1, 0, 0.5f, 0.0f, 3.0f, 0}) + record({1, 1, 0, -0.04f, 0.0f, 10.0f, 0}) +
      record({2, 1, 0, 0.49f, 0.0f, 20.0f, 0}) + record({3, 1, 0, 0.96f, 0.0f, 30.0f, 0});
  ASSERT_EQ(load({1, 3, 1, 2, 0.0, 1.0, 0.0, 1.0}, table), LoadOutcome::done);
  EXPECT_EQ(grid.INDEX.DZ, 0.5f);
  EXPECT_EQ(grid.node(Plane::EZ, 1, 1), 10.0f);
  EXPECT_EQ(grid.node(Plane::EZ, 1, 2), 20.0f);
  EXPECT_EQ(grid.node(Plane::EZ, 1, 3), 30.0f);
  EXPECT_EQ(grid.node(Plane::EZ, 2, 1), 2.0f);
}

TEST_F(TableLoader, EachRecordAtNodeOneHundredAndNineGetsADiagnosticLine) {
  if (NZMP < 109) GTEST_SKIP() << "the grid has no node K = 109";
  const std::string table =
      record({108, 1, 0, 0.0f, 0.0f, 1.0f, 1.0f}) + record({108, 2, 0, 0.0f, 1.0f, 1.0f, 1.0f}) +
      record({109, 1, 0, 1.0f, 0.0f, 5.0f, -0.25f}) + record({109, 2, 0, 1.0f, 1.0f, 1.0f, 1.0f}) +
      record({109, 1, 0, 1.0f, 0.0f, 6.0f, 0.5f});
  ASSERT_EQ(load({108, 109, 1, 2, 0.0, 1.0, 0.0, 1.0}, table), LoadOutcome::done);
  EXPECT_EQ(console_text(), std::string(test::announcement) + " 3  5. -0.25\n 5  6.  0.5\n" +
                                std::string(test::done_step));
}

struct EmaxCase {
  float first;
  float second;
  float EMAX;
};

class OnAxisFields : public TableLoader, public ::testing::WithParamInterface<EmaxCase> {};

TEST_P(OnAxisFields, EmaxKeepsItsSignAndTheEarlierOfEqualMagnitudes) {
  const EmaxCase& c = GetParam();
  // The first radial grid line is L = 2 here; the fields off it are larger, and take no
  // part.
  const std::string table =
      record({1, 1, 0, 0.0f, 0.0f, c.first, 0}) + record({1, 2, 0, 0.0f, 1.0f, 100.0f, 0}) +
      record({2, 1, 0, 1.0f, 0.0f, c.second, 0}) + record({2, 2, 0, 1.0f, 1.0f, -100.0f, 0});
  ASSERT_EQ(load({1, 2, 2, 3, 0.0, 1.0, 0.0, 1.0}, table), LoadOutcome::done);
  EXPECT_EQ(grid.EMAX, c.EMAX);
}

INSTANTIATE_TEST_SUITE_P(Signs, OnAxisFields,
                         ::testing::Values(EmaxCase{-3.0f, 2.5f, -3.0f},
                                           EmaxCase{2.0f, -2.0f, 2.0f}));

TEST_F(TableLoader, ARecordWithoutItsSecondLineIsStoredButTakesNoPartInEmax) {
  const std::string table =
      record({1, 1, 0, 0.0f, 0.0f, 1.0f, 0}) + record({1, 2, 0, 0.0f, 1.0f, 50.0f, 0}) +
      record({2, 1, 0, 1.0f, 0.0f, 2.0f, 0}) + record({2, 2, 0, 1.0f, 1.0f, -60.0f, 0}) +
      test::record_values({2, 1, 7.0f, 1.0f, 0.0f, -9.0f, 4.0f});
  ASSERT_EQ(load({1, 2, 1, 2, 0.0, 1.0, 0.0, 1.0}, table), LoadOutcome::done);
  EXPECT_EQ(grid.node(Plane::EZ, 1, 2), -9.0f);
  EXPECT_EQ(grid.node(Plane::ER, 1, 2), 4.0f);
  EXPECT_EQ(grid.node(Plane::HPHI, 1, 2), 7.0f);
  EXPECT_EQ(grid.EMAX, 2.0f);
  EXPECT_EQ(console_text(), std::string(test::announcement) + std::string(test::done_step));
}

// The load pass reads at most twice as many records as the mesh has nodes: text after the
// table is a bad record only while that budget lasts.
struct BudgetCase {
  int KMAX;
  LoadOutcome outcome;
  std::string_view tail;
};

class RecordBudget : public TableLoader, public ::testing::WithParamInterface<BudgetCase> {};

TEST_P(RecordBudget, TextAfterTheTableIsABadRecordOnlyWithinTheBudget) {
  // 2 x 250 nodes off the axis (no diagnostic line), written twice: 1000 records, as many
  // as the spacing pass looks at.
  std::string table;
  for (const float sign : {1.0f, -1.0f}) {
    for (int K = 1; K <= 250; ++K) {
      for (int L = 2; L <= 3; ++L) {
        const float value = sign * static_cast<float>(K * 10 + L);
        table += record(
            {K, L, value, static_cast<float>(K - 1), static_cast<float>(L - 2), value, value});
      }
    }
  }
  table += " End of the field table\n";
  EXPECT_EQ(load({1, GetParam().KMAX, 2, 3, 0.0, 249.0, 0.0, 1.0}, table), GetParam().outcome);
  EXPECT_EQ(console_text(), std::string(test::announcement) + std::string(GetParam().tail));
  EXPECT_EQ(grid.node(Plane::EZ, 3, 250), -2503.0f);  // the later record replaced it
}

INSTANTIATE_TEST_SUITE_P(
    Budgets, RecordBudget,
    ::testing::Values(BudgetCase{250, LoadOutcome::done, test::done_step},     // budget 1000
                      BudgetCase{251, LoadOutcome::bad_record, bad_record}));  // budget 1004

TEST_F(TableLoader, ARecordThatDoesNotReadStopsTheLoading) {
  const std::string table = "   1.0   1 0. 0. 0. 0. 0. 0. 0.\n\n" + record({1, 2, 0, 0, 1, 0, 0}) +
                            record({2, 1, 0, 1, 0, 0, 0});
  EXPECT_EQ(load({1, 2, 1, 2, 0.0, 1.0, 0.0, 1.0}, table), LoadOutcome::bad_record);
  EXPECT_EQ(console_text(), std::string(test::announcement) + bad_record);
}

class WithoutSpacing : public TableLoader, public ::testing::WithParamInterface<std::string> {};

TEST_P(WithoutSpacing, NoGridPositionIsFormed) {
  EXPECT_EQ(load({1, 2, 1, 2, 0.0, 1.0, 0.0, 1.0}, GetParam()), LoadOutcome::no_spacing);
  EXPECT_EQ(console_text(), std::string(test::announcement) + no_spacing);
  EXPECT_EQ(grid.node(Plane::EZ, 1, 1), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, WithoutSpacing,
    ::testing::Values(
        "",                                                      // no record at all
        test::record_values({1, 1, 0, 0.0f, 0.0f, 5.0f, 5.0f}),  // no second line
        record({1, 1, 0, 0.0f, 0.0f, 5.0f, 5.0f}),               // a single record
        record({1, 1, 0, 0.0f, 0.0f, 5.0f, 5.0f}) + record({1, 2, 0, 0.0f, 1.0f, 5.0f, 5.0f}),
        record({1, 1, 0, 0.0f, 0.0f, 5.0f, 5.0f}) + record({2, 1, 0, 1.0f, 0.0f, 5.0f, 5.0f})));

}  // namespace
}  // namespace cavmap
