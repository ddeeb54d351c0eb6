// Every run that stops with a message on the console, before its maps are complete, ends
// with exit status 2, so that a script can tell it from a converted table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/run_cavmap.h"
#include "grid/field_grid.h"
#include "reader/field_file.h"

namespace cavmap::testing {
namespace {

using test::header;
using test::Mesh;
using test::Node;
using test::record;

// A mesh of 3 x 3 nodes, r and z from 0 to 2, spacing 1, EZ of 2 on every node.
std::string nodes_of(const Mesh& mesh, float EZ = 2.0f) {
  std::string text;
  for (int k = 0; k < 3; ++k) {
    for (int l = 0; l < 3; ++l) {
      text += record(Node{mesh.KMIN + k, mesh.LMIN + l, 1.0f, static_cast<float>(k),
                          static_cast<float>(l), EZ, 0.5f});
    }
  }
  return text;
}

const Mesh three_by_three{1, 3, 1, 3, 0.0, 2.0, 0.0, 2.0};

std::string without_parameter(std::string table, int number) {
  const std::string line = test::parameter_line(number, "");
  const std::size_t at = table.find(line.substr(0, 9));
  table.erase(at, table.find('\n', at) + 1 - at);
  return table;
}

struct StopCase {
  const char* story;
  std::string table;  // the contents of cav.txt
  std::string input;  // the dialog's answers
  std::string last_line;
};

void PrintTo(const StopCase& c, std::ostream* os) {
  *os << c.story;
}

class StopWithAMessage : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopWithAMessage, EndsWithStatusTwoAndWritesNoMap) {
  ScratchDir dir;
  const StopCase& c = GetParam();
  write_file(dir / "cav.txt", c.table);
  const RunResult result = run_cavmap(dir.path(), c.input);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "");
  const std::size_t last = result.out.rfind('\n', result.out.size() - 2);
  EXPECT_EQ(result.out.substr(last + 1), c.last_line + "\n");
  for (const char* map : {"cav.txt.bfm", "cav.txt.asc", "cav.txt.bfm.json"}) {
    EXPECT_FALSE(fs::exists(dir / map)) << map;
  }
}

// The mapped region starts one line before the end of the build's longitudinal capacity,
// and the header claims so many radial nodes that the grid cannot grow to them: it keeps
// its capacity as built.
const Mesh at_the_end_of_the_grid{
    NZMP, NZMP + 2, 1, NRMP + static_cast<int>(grid_node_limit / NZMP), 0.0, 2.0, 0.0, 2.0};
// The header's nodes fit the grid, but its z maximum lies 100 spacings beyond the last
// longitudinal capacity, which the grid takes from the last node.
const Mesh region_beyond_the_mesh{1, 3, 1, 3, 0.0, NZMP + 100.0, 0.0, 2.0};

INSTANTIATE_TEST_SUITE_P(
    EveryKindOfStop, StopWithAMessage,
    ::testing::Values(
        StopCase{"MissingFile", "", "nosuch.txt\n-1\n0\n",
                 " File nosuch.txt       does not exist in this directory."},
        StopCase{"RefusedSide", header(three_by_three) + nodes_of(three_by_three), "cav.txt\n0\n",
                 " The side must be 1 (upstream half) or -1 (downstream half)."},
        StopCase{"BadRecord",
                 header(three_by_three) + nodes_of(three_by_three) + "1 2 x.0 0 0 0 0 0 0\n\n",
                 "cav.txt\n-1\n0\n", " Error reading in Superfish/SHY file."},
        StopCase{"MissingHeaderParameter",
                 without_parameter(header(three_by_three), 57) + nodes_of(three_by_three),
                 "cav.txt\n-1\n0\n", " Header parameter 57 is missing in the Superfish/SHY file."},
        StopCase{"NoSpacing", header(three_by_three) + record(Node{1, 1, 1.0f, 0.0f, 0.0f, 2.0f}),
                 "cav.txt\n-1\n0\n", " No grid spacing found in the Superfish/SHY field table."},
        StopCase{"NoOnAxisField", header(three_by_three) + nodes_of(three_by_three, 0.0f),
                 "cav.txt\n-1\n0\n",
                 " No on-axis longitudinal field was found: the map cannot be normalised."},
        StopCase{"MapBeyondTheGrid",
                 header(at_the_end_of_the_grid) + nodes_of(at_the_end_of_the_grid),
                 "cav.txt\n-1\n0\n",
                 " Map exceeds the grid: rebuild with -DCAVMAP_NRMP=" + std::to_string(NRMP) +
                     " -DCAVMAP_NZMP=" + std::to_string(NZMP + 2)},
        StopCase{"MapBeyondTheMesh",
                 header(region_beyond_the_mesh) + nodes_of(region_beyond_the_mesh),
                 "cav.txt\n-1\n0\n",
                 " Map exceeds the grid: rebuild with -DCAVMAP_NRMP=" + std::to_string(NRMP) +
                     " -DCAVMAP_NZMP=" + std::to_string(NZMP + 101)}),
    [](const ::testing::TestParamInfo<StopCase>& param_info) { return param_info.param.story; });

}  // namespace
}  // namespace cavmap::testing
