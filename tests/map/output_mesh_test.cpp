/*
 * Checks how the output mesh is derived from a loaded grid, and which grids are refused. Each test
 * loads the synthetic cavity, changes it where needed and passes it through set_up, which returns
 * the mesh together with the captured console text. The expected numbers follow from the cavity's
 * extent and its spacing of 0.1. Several checks also confirm that the grid's own bounds stay as
 * they were, since the narrowed ones belong to the mesh.
 */
#include "map/output_mesh.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "map/map_test_support.h"

namespace cavmap {
namespace {

using test_support::ConsoleSession;
using test_support::load_cavity;

// After a refusal the mesh is empty and the console holds the refusal line alone.
struct Outcome {
  std::optional<OutputMesh> mesh;
  std::string console;
};

// The session is finished before returning, so the caller's checks run with the process's own
// standard output back in place.
Outcome set_up(const FieldGrid& grid, float YOFF, std::int32_t ISIDE = -1) {
  ConsoleSession session("");
  Outcome result;
  result.mesh = test_support::set_up_mesh(session.console(), grid, YOFF, ISIDE);
  result.console = session.finish();
  return result;
}

TEST(OutputMesh, ReportShowsTheMappedRegionAndTheCcellEntries) {
  ParameterTable table;
  FieldGrid grid;
  // First nodes other than 1 make a bound that forgets to add the first node's number show up: 19
  // instead of 22, or 100 instead of 107.
  load_cavity(table, grid, 3, 7, 5.0f);  // z from 5 to 15 is shown as 0 to 10

  const Index read = grid.INDEX;
  const Outcome result = set_up(grid, 0.5f);

  ASSERT_TRUE(result.mesh.has_value());
  EXPECT_EQ(result.console,
            "  \n"
            " PARMELA mesh:  39 x  39 x  99\n"
            " Total points:  150579\n"
            "  \n"
            " Mapped field region: (In PARMELA coordinates)\n"
            " Xmin=  -1.89999998 Xmax=   1.89999998 Xstep=   0.100000001\n"
            " Ymin=  -1.39999998 Ymax=   1.89999998 Ystep=   0.100000001\n"
            " Zmin=   0. Zmax=   10. Zstep=   0.10204082\n"
            "  \n"
            " Make sure CCELL card entries are: \n"
            " XAPER =   1.89999998\n"
            " YAPER =   1.89999998\n"
            " SYM   =  -1\n"
            "  \n"
            " Beginning interpolation of data, and construction\n"
            " of field map files... \n"
            "  \n"
            " Percent completed/to go: ");
  const OutputMesh& mesh = *result.mesh;
  EXPECT_EQ(mesh.XAPER, 1.89999998f);
  EXPECT_EQ(mesh.ZMIN, 5.0f);
  EXPECT_EQ(mesh.YOFF, 0.5f);
  EXPECT_EQ(mesh.XMIN, -1.89999998f);
  // 39 columns have 38 steps between them: (1.9 + 1.9) / 38 = 0.1.
  EXPECT_EQ(mesh.XSTEP, 0.100000001f);
  // The offset shifts the lower edge: -1.9 + 0.5 = -1.4.
  EXPECT_EQ(mesh.YMIN, -1.39999998f);
  EXPECT_EQ(mesh.YSTEP, mesh.XSTEP);
  // 99 planes leave 98 steps over the length of 10, so this step differs from the grid's spacing
  // of 0.1.
  EXPECT_EQ(mesh.ZSTEP, 0.10204082f);
  // (1.89999998 - 0) / 0.1 is exactly 19 in single precision; the length 10 is 100 spacings.
  EXPECT_EQ(mesh.bounds.LMAX, 3 + 19);
  EXPECT_EQ(mesh.bounds.KMAX, 7 + 100);
  EXPECT_EQ(mesh.bounds.RMIN, 0.0f);
  EXPECT_EQ(mesh.bounds.ZMIN, 5.0f);
  EXPECT_EQ(mesh.bounds.ZMAX, 15.0f);
  // The grid stays as the reader filled it: the mesh carries its narrowed bounds itself.
  EXPECT_EQ(std::memcmp(&grid.INDEX, &read, sizeof read), 0);
}

TEST(OutputMesh, UpstreamHalfShowsItsSymmetryWithoutOffset) {
  ParameterTable table;
  FieldGrid grid;
  load_cavity(table, grid);

  const Outcome result = set_up(grid, 0.0f, 1);

  ASSERT_TRUE(result.mesh.has_value());
  EXPECT_EQ(result.mesh->YOFF, 0.0f);
  EXPECT_EQ(result.mesh->YMIN, result.mesh->XMIN);
  EXPECT_NE(result.console.find(" Ymin=  -1.89999998 Ymax="), std::string::npos);
  // SYM repeats the side: 1 here, -1 in the test above.
  EXPECT_NE(result.console.find(" SYM   =  1\n"), std::string::npos);
}

TEST(OutputMesh, RefusesAMapItCannotBuildInOneLine) {
  // One reason for refusal: spoil changes a single value of a good grid, so that nothing else can
  // cause the refusal. Its lambdas capture nothing, which lets them convert to a plain function
  // pointer.
  struct Case {
    const char* why;
    void (*spoil)(ParameterTable&, FieldGrid&);
    std::string line;
    MeshRefusal refusal;
  };
  // The regions that exceed the grid are placed relative to its capacities, so that the
  // cases hold for a build of any capacity.
  const std::string rebuild = " Map exceeds the grid: rebuild with -DCAVMAP_NRMP=";
  // The region cases move only the first line and leave LMAX and KMAX alone, since the last line
  // needed is worked out from the first line, the extent and the spacing. When one direction is
  // too large, the message repeats the present capacity for the other. With DR = 1e-30 the count
  // would be about 1.9e30 lines, far beyond a 32-bit integer.
  const Case cases[] = {
      {"no on-axis field", [](ParameterTable&, FieldGrid& grid) { grid.EMAX = 0.0f; },
       " No on-axis longitudinal field was found: the map cannot be normalised.\n",
       MeshRefusal::no_reference_field},
      // 20 radial lines from NRMP - 3 reach NRMP + 16.
      {"radial region 16 lines beyond the grid",
       [](ParameterTable&, FieldGrid& grid) { grid.INDEX.LMIN = NRMP - 3; },
       rebuild + std::to_string(NRMP + 16) + " -DCAVMAP_NZMP=" + std::to_string(NZMP) + "\n",
       MeshRefusal::region_beyond_grid},
      // 101 longitudinal lines from NZMP - 79 reach NZMP + 21.
      {"longitudinal region 21 lines beyond the grid",
       [](ParameterTable&, FieldGrid& grid) { grid.INDEX.KMIN = NZMP - 79; },
       rebuild + std::to_string(NRMP) + " -DCAVMAP_NZMP=" + std::to_string(NZMP + 21) + "\n",
       MeshRefusal::region_beyond_grid},
      {"radial nodes numbered from 0",
       [](ParameterTable&, FieldGrid& grid) { grid.INDEX.LMIN = 0; },
       " The mesh numbers its first nodes below 1, which the grid cannot hold.\n",
       MeshRefusal::first_node_below_one},
      {"longitudinal nodes numbered from -5",
       [](ParameterTable&, FieldGrid& grid) { grid.INDEX.KMIN = -5; },
       " The mesh numbers its first nodes below 1, which the grid cannot hold.\n",
       MeshRefusal::first_node_below_one},
      // The saturated line count plus the first line must not wrap to a small index.
      {"radial spacing too small", [](ParameterTable&, FieldGrid& grid) { grid.INDEX.DR = 1e-30f; },
       " The mapped region lies far beyond the grid: check the mesh spacings.\n",
       MeshRefusal::region_far_beyond_grid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // A new grid for each case keeps one case's change out of the next.
    ParameterTable table;
    FieldGrid grid;
    load_cavity(table, grid);
    c.spoil(table, grid);
    const Index before = grid.INDEX;

    const Outcome result = set_up(grid, 0.0f);

    EXPECT_FALSE(result.mesh.has_value());
    EXPECT_EQ(result.console, c.line);
    // The refusal is a value; its one line is what the console printed.
    const RegionCheck check = check_mapped_region(grid);
    EXPECT_FALSE(check.region.has_value());
    EXPECT_EQ(check.fault.refusal, c.refusal);
    // The console puts a space before the text and a newline after it; dropping both leaves size -
    // 2 characters from position 1.
    EXPECT_EQ(mesh_fault_text(check.fault), c.line.substr(1, c.line.size() - 2));
    // The size includes the newline, so the refusal fits on one 80-column line.
    EXPECT_LT(result.console.size(), 80u);
    // A refused grid keeps its bounds, just as an accepted one does.
    EXPECT_EQ(grid.INDEX.LMAX, before.LMAX);
    EXPECT_EQ(grid.INDEX.KMAX, before.KMAX);
  }
}

TEST(OutputMesh, MeshBeyondCapacityStillConvertsWhenItsMappedRegionFits) {
  ParameterTable table;
  FieldGrid grid;
  load_cavity(table, grid);
  // 81 radial nodes from r = 0 to 8: the map reaches 7.6, the 77th line.
  grid.INDEX.RMAX = 8.0f;
  grid.INDEX.LMAX = 81;

  const Outcome result = set_up(grid, 0.0f);

  ASSERT_TRUE(result.mesh.has_value());
  // 7.6 / 0.1 is 76 spacings, and with the first line at 1 the last is 77. The capacity has to
  // hold this line, not the mesh's own last line, 81.
  EXPECT_EQ(result.mesh->bounds.LMAX, 77);
  EXPECT_EQ(result.mesh->bounds.KMAX, 101);
  EXPECT_EQ(grid.INDEX.LMAX, 81);
}

}  // namespace
}  // namespace cavmap
