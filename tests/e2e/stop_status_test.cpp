// Every run that stops with a message on the console, before its maps are complete, ends
// with exit status 2, so that a script can tell it from a converted table.
#include <gtest/gtest.h>

#include <cstdint>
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
  std::string table;  // the contents of the table file
  std::string input;  // the dialog's answers
  std::string last_line;
  std::string file = "cav.txt";  // the table file's name
};

void PrintTo(const StopCase& c, std::ostream* os) {
  *os << c.story;
}

class StopWithAMessage : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopWithAMessage, EndsWithStatusTwoAndWritesNoMap) {
  ScratchDir dir;
  const StopCase& c = GetParam();
  write_file(dir / c.file, c.table);
  const RunResult result = run_cavmap(dir.path(), c.input);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "");
  const std::size_t last = result.out.rfind('\n', result.out.size() - 2);
  EXPECT_EQ(result.out.substr(last + 1), c.last_line + "\n");
  // Nothing is made beside the table, not even a file that was removed again.
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{c.file});
  EXPECT_EQ(file_contents(dir / c.file), c.table);
}

// The first records of a binary map, in this machine's byte order, and the first lines of a
// text map: what a map of cavmap looks like from its start.
std::string binary_map_start() {
  std::string bytes;
  const std::uint32_t length_word = 24;
  const float record[6] = {0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f};
  for (int n = 0; n < 3; ++n) {
    bytes.append(reinterpret_cast<const char*>(&length_word), 4);
    bytes.append(reinterpret_cast<const char*>(record), sizeof record);
    bytes.append(reinterpret_cast<const char*>(&length_word), 4);
  }
  return bytes;
}

const std::string text_map_start =
    "     0.0000000     0.0000000    -1.0000000     0.0000000     0.0000000     0.0000000\n"
    "    -0.1250000     0.2500000 *************     0.0000000   -12.5000000     0.0000000\n";

const std::string record_start =
    "{\n  \"program\": \"cavmap 1.1.0\",\n  \"table\": {\n    \"name\": \"cell.T7\",\n";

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
        // A path says no more than that the file is not there: it may be in no folder at all.
        StopCase{"MissingFileInAnotherFolder", "", "runs/b2/OUTSF7.TXT\n-1\n0\n",
                 " File runs/b2/OUTSF7.TXT does not exist."},
        StopCase{"BinaryMapGivenAsTheTable", binary_map_start(), "cell.T7.bfm\n-1\n0\n",
                 " cell.T7.bfm is a map that cavmap wrote, not a field table: give the table it "
                 "was made from (cell.T7).",
                 "cell.T7.bfm"},
        StopCase{"TextMapGivenAsTheTable", text_map_start, "cell.T7.asc\n-1\n0\n",
                 " cell.T7.asc is a map that cavmap wrote, not a field table: give the table it "
                 "was made from (cell.T7).",
                 "cell.T7.asc"},
        StopCase{"RecordGivenAsTheTable", record_start, "cell.T7.bfm.json\n-1\n0\n",
                 " cell.T7.bfm.json is the record of a map that cavmap wrote, not a field table: "
                 "give the table it was made from (cell.T7).",
                 "cell.T7.bfm.json"},
        // A map under a name of its own does not say which table it came from.
        StopCase{"RenamedMapGivenAsTheTable", binary_map_start(), "cav.txt\n-1\n0\n",
                 " cav.txt is a map that cavmap wrote, not a field table: give the table it was "
                 "made from."},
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
