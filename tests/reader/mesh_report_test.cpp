/*
 * Compares the console text of check_capacity and report_mesh, character by character, with the
 * expected messages. Both tests build their meshes with mesh_of and run through a list of cases.
 * The console keeps what earlier cases wrote, so each case notes the text before the call and
 * compares only what was added. The capacity check needs a grid already fitted to its mesh, while
 * the report needs just the index with its extents.
 */
#include "reader/mesh_report.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "field_file.h"

namespace cavmap {
namespace {

constexpr const char* radial_capacity =
    " Number of radial nodes in Superfish mesh exceeds\n"
    " internal mesh size. Change NRMP and recompile.\n";
constexpr const char* longitudinal_capacity =
    " Number of longitudinal nodes in Superfish mesh exceeds\n"
    " internal mesh size. Change NZMP and recompile.\n";

// The suggested size is the extent over the steps of the map: 2.5 / 38 gives 0.065789476 in single
// precision, and 3.25 / 98 gives 0.0331632644 below.
constexpr const char* radial_warning =
    " >>> Warning: Radial mesh resolution is less than \n"
    "     half of the PARMELA mesh resolution: consider\n"
    "     re-solving the Superfish problem with meshsize dy =  0.065789476\n"
    "  \n";
constexpr const char* longitudinal_warning =
    " >>> Warning: Longitudinal mesh resolution is less\n"
    "     than half of the PARMELA mesh resolution: consider\n"
    "     resolving the Superfish problem with meshsize dx =  0.0331632644\n"
    "  \n";

// K starts at 3, so a count taken from KMAX alone would be wrong: 50 nodes run from 3 to 52.
Index mesh_of(std::int32_t radial, std::int32_t longitudinal) {
  Index index;
  index.LMIN = 1;
  index.LMAX = radial;
  index.KMIN = 3;
  index.KMAX = 3 + longitudinal - 1;
  return index;
}

class MeshReport : public test::FieldFileTest {};

// The grid grows to every mesh of at most 2^24 nodes; only a mesh beyond that keeps the
// capacity as built and gets a message for each direction beyond it.
TEST_F(MeshReport, CapacityMessagesOnlyForAMeshBeyondTheGridLimit) {
  constexpr auto limit = static_cast<std::int32_t>(grid_node_limit);
  struct Case {
    std::int32_t radial;
    std::int32_t longitudinal;
    std::string expected;
  };
  // Places are counted up to KMAX, which is 2 more than the node count. NZMP - 2 nodes therefore
  // end exactly at NZMP, and only the radial message is due. 4097 x 4096 places exceed the limit
  // of 16777216.
  const Case cases[] = {
      {NRMP, NZMP, ""},
      {NRMP + 1, NZMP, ""},
      {NRMP, NZMP + 1, ""},
      {201, 1001, ""},
      {4096, 4094, ""},  // up to K = 4096: 4096 x 4096 places, the limit itself
      {NRMP + limit / NZMP, NZMP - 2, radial_capacity},
      {NRMP, NZMP + limit / NRMP, longitudinal_capacity},
      {4097, 4094, std::string(radial_capacity) + longitudinal_capacity},
  };
  for (const Case& c : cases) {
    FieldGrid mesh;
    mesh.INDEX = mesh_of(c.radial, c.longitudinal);
    mesh.fit_to_mesh();
    const std::string before = console_text();
    check_capacity(console, mesh);
    EXPECT_EQ(console_text().substr(before.size()), c.expected)
        << c.radial << " x " << c.longitudinal;
  }
}

// Extents 2.5 and 3.25 from r 0.5..3 and z -1..2.25.
TEST_F(MeshReport, WarnsOfEachDirectionWithFewerNodesThanHalfTheMap) {
  struct Case {
    std::int32_t radial;
    std::int32_t longitudinal;
    std::string expected;
  };
  // 20 and 50 nodes are the smallest counts without a warning. Crossing them with 19 and 49 shows
  // that each direction is judged alone and that the radial warning comes first.
  const Case cases[] = {
      {20, 50,
       "  \n Mesh dimensions: \n Logical Nr x Nz :  20 x  50\n Physical r x z  :   2.5 x   3.25\n"
       " Total mesh points:  1000\n  \n"},
      {19, 50,
       "  \n Mesh dimensions: \n Logical Nr x Nz :  19 x  50\n Physical r x z  :   2.5 x   3.25\n"
       " Total mesh points:  950\n  \n" +
           std::string(radial_warning)},
      {20, 49,
       "  \n Mesh dimensions: \n Logical Nr x Nz :  20 x  49\n Physical r x z  :   2.5 x   3.25\n"
       " Total mesh points:  980\n  \n" +
           std::string(longitudinal_warning)},
      {19, 49,
       "  \n Mesh dimensions: \n Logical Nr x Nz :  19 x  49\n Physical r x z  :   2.5 x   3.25\n"
       " Total mesh points:  931\n  \n" +
           std::string(radial_warning) + longitudinal_warning},
  };
  for (const Case& c : cases) {
    const std::string before = console_text();
    Index index = mesh_of(c.radial, c.longitudinal);
    index.ZMIN = -1.0f;
    index.ZMAX = 2.25f;
    index.RMIN = 0.5f;
    index.RMAX = 3.0f;
    report_mesh(console, index);
    EXPECT_EQ(console_text().substr(before.size()), c.expected)
        << c.radial << " x " << c.longitudinal;
  }
}

}  // namespace
}  // namespace cavmap
