// The field grid takes the size of the table: a table beyond the build's least capacity
// converts without capacity messages, a header that claims far more nodes than its table
// holds converts with the missing-node warning, and a header beyond the grid's limit runs
// as a build of fixed capacity would.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "e2e/run_cavmap.h"
#include "grid/field_grid.h"

namespace cavmap::testing {
namespace {

constexpr const char* radial_capacity_message =
    " Number of radial nodes in Superfish mesh exceeds\n"
    " internal mesh size. Change NRMP and recompile.\n";
constexpr const char* longitudinal_capacity_message =
    " Number of longitudinal nodes in Superfish mesh exceeds\n"
    " internal mesh size. Change NZMP and recompile.\n";

// The table with the value of header parameter `number` replaced.
std::string with_parameter(std::string table, int number, int value) {
  char tag[8];
  std::snprintf(tag, sizeof tag, "(%3d)", number);
  const std::size_t start = table.rfind('\n', table.find(tag)) + 1;
  const std::size_t end = table.find('\n', start);
  char line[64];
  std::snprintf(line, sizeof line, "    (%3d)   %10d  changed by the test", number, value);
  return table.replace(start, end - start, line);
}

std::string missing_nodes_warning(std::int64_t missing) {
  return " Warning: " + std::to_string(missing) +
         " nodes are missing from the field table and taken as 0.\n";
}

TEST(GridGrowth, ATableBeyondTheBuiltCapacityConvertsWithoutCapacityMessages) {
  ScratchDir dir;
  // More radial and more longitudinal nodes than the default build's 80 x 500.
  ASSERT_EQ(run_fieldgen({"--format", "t7", "--nr", "101", "--nz", "521", "--output",
                          (dir / "cav.t7").string()}),
            0);
  const Maps maps = convert(dir.path(), "cav.t7");
  ASSERT_EQ(maps.run.status, 0) << maps.run.out;
  EXPECT_EQ(maps.run.err, "");
  EXPECT_NE(maps.run.out.find(" Logical Nr x Nz :  101 x  521\n"), std::string::npos);
  EXPECT_EQ(maps.run.out.find("exceeds"), std::string::npos) << maps.run.out;
  EXPECT_EQ(maps.run.out.find("Warning"), std::string::npos) << maps.run.out;
  EXPECT_EQ(maps.binary.size(), 4818528u);
}

// A typing slip in the header over a table of 21 x 51 nodes. Claiming 4096 x 4096 nodes, 2^24
// in all, the grid grows to that, touching only the pages that the table's nodes fill; one
// node more than the limit, the grid keeps the capacity as built, with both capacity
// messages. Either way the table's own nodes lie within the grid, the map covers the table's
// own region and comes out as from the true header, with the missing-node warning.
TEST(GridGrowth, AHeaderClaimingMoreNodesThanItsTableConvertsAsTheTrueHeader) {
  struct Case {
    const char* story;
    int radial_last;  // PARAM(45), over PARAM(43) = 4096
    std::string logical_size;
    std::string capacity_messages;  // empty: no capacity message at all
    std::int64_t missing;
  };
  const Case cases[] = {
      {"the limit: the grid grows to it", 4096, " Logical Nr x Nz :  4096 x  4096\n", "",
       std::int64_t{4096} * 4096 - 21 * 51},
      {"beyond the limit: the grid keeps the capacity as built", 4097,
       " Logical Nr x Nz :  4097 x  4096\n",
       std::string(radial_capacity_message) + longitudinal_capacity_message,
       std::int64_t{NRMP} * NZMP - 21 * 51},
  };
  ScratchDir dir;
  ASSERT_EQ(run_fieldgen({"--nr", "21", "--nz", "51", "--output", (dir / "true.txt").string()}), 0);
  const std::string table = file_contents(dir / "true.txt");
  const Maps truth = convert(dir.path(), "true.txt");
  ASSERT_EQ(truth.run.status, 0) << truth.run.out;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.story);
    write_file(dir / "slip.txt", with_parameter(with_parameter(table, 43, 4096), 45, c.radial_last));
    const Maps slip = convert(dir.path(), "slip.txt");
    ASSERT_EQ(slip.run.status, 0) << slip.run.out;
    EXPECT_EQ(slip.run.err, "");
    EXPECT_NE(slip.run.out.find(c.logical_size), std::string::npos) << slip.run.out;
    if (c.capacity_messages.empty()) {
      EXPECT_EQ(slip.run.out.find("exceeds"), std::string::npos) << slip.run.out;
    } else {
      EXPECT_NE(slip.run.out.find(c.capacity_messages), std::string::npos) << slip.run.out;
    }
    EXPECT_NE(slip.run.out.find(missing_nodes_warning(c.missing)), std::string::npos)
        << slip.run.out;
    EXPECT_TRUE(slip.binary == truth.binary);
    EXPECT_TRUE(slip.text == truth.text);
  }
}

}  // namespace
}  // namespace cavmap::testing
