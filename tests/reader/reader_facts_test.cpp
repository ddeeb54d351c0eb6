#include "reader/reader_facts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "console/line_writer.h"
#include "reader/field_file.h"
#include "reader/field_table.h"

namespace cavmap {
namespace {

using test::Mesh;
using test::Node;

// What the reader handed over, in its order.
class KeptFacts final : public ReaderFacts {
 public:
  void warned(const WarningFact& fact) override { warnings.push_back(fact); }
  void refused(const ReaderRefusal& refusal) override { refusals.push_back(refusal); }

  std::vector<WarningFact> warnings;
  std::vector<ReaderRefusal> refusals;
};

// An SHY table of the mesh with a node on every grid line, but for the nodes `leave_out`
// (counted in file order) and a record cut short after `cut_after` records, if given.
std::string shy_table(const Mesh& mesh, int leave_out = 0, int cut_after = -1) {
  std::string text = test::header(mesh);
  const int nz = mesh.KMAX - mesh.KMIN + 1;
  const int nr = mesh.LMAX - mesh.LMIN + 1;
  int written = 0;
  for (int k = 0; k < nz; ++k) {
    for (int l = 0; l < nr; ++l) {
      if (written == cut_after) return text + "   1   1  oops\n";
      ++written;
      if (k == nz - 1 && l >= nr - leave_out) continue;
      Node node;
      node.K = mesh.KMIN + k;
      node.L = mesh.LMIN + l;
      node.z = static_cast<float>(mesh.zmin + k * (mesh.zmax - mesh.zmin) / (nz - 1));
      node.r = static_cast<float>(mesh.rmin + l * (mesh.rmax - mesh.rmin) / (nr - 1));
      node.EZ = 1.0f + static_cast<float>(k);
      node.ER = 0.5f;
      node.HPHI = 0.25f;
      text += test::record(node);
    }
  }
  return text;
}

class ReaderFactsTest : public test::FieldFileTest {
 protected:
  bool read(const std::string& file) {
    open_field_file(file);
    return read_field_table(streams, ReaderConsole(console, &facts), parameters, grid).has_value();
  }
  KeptFacts facts;
};

// The figures the warnings carry are those the console printed: the suggested mesh sizes,
// the extent over the map's 38 and 98 steps in single precision, and the missing nodes.
TEST_F(ReaderFactsTest, WarningsReachTheSinkWithTheFiguresPrinted) {
  const Mesh mesh{1, 30, 1, 12, -1.0, 2.25, 0.5, 3.0};
  ASSERT_TRUE(read(shy_table(mesh, 3)));

  const float radial_extent = 3.0f - 0.5f;
  const float longitudinal_extent = 2.25f - -1.0f;
  ASSERT_EQ(facts.warnings.size(), 3u);
  EXPECT_EQ(facts.warnings[0].warning, ReaderWarning::radial_too_coarse);
  EXPECT_EQ(facts.warnings[0].suggested_mesh_size, radial_extent / 38.0f);
  EXPECT_EQ(facts.warnings[1].warning, ReaderWarning::longitudinal_too_coarse);
  EXPECT_EQ(facts.warnings[1].suggested_mesh_size, longitudinal_extent / 98.0f);
  EXPECT_EQ(facts.warnings[2].warning, ReaderWarning::missing_nodes);
  EXPECT_EQ(facts.warnings[2].missing_nodes, 3);
  EXPECT_TRUE(facts.refusals.empty());

  const std::string said = console_text();
  for (const WarningFact& fact : {facts.warnings[0], facts.warnings[1]}) {
    const std::string figure = build_console_line({fact.suggested_mesh_size});
    EXPECT_NE(said.find(figure.substr(1)), std::string::npos) << figure;
  }
  EXPECT_NE(said.find(" Warning: 3 nodes are missing"), std::string::npos) << said;
  // The warnings stand where the console printed them: both too-coarse ones before the
  // loading, the missing nodes after it.
  EXPECT_LT(said.find(">>> Warning: Longitudinal"), said.find("Loading fields..."));
  EXPECT_GT(said.find(" Warning: 3 nodes"), said.find("Done reading in"));
}

TEST_F(ReaderFactsTest, AFineMeshWarnsOfNothing) {
  ASSERT_TRUE(read(shy_table({1, 60, 1, 25, 0.0, 6.0, 0.0, 2.0})));
  EXPECT_TRUE(facts.warnings.empty());
}

// A refusal's value says why, and renders as the very lines the console ended with.
TEST_F(ReaderFactsTest, ARefusalReachesTheSinkAsTheConsoleSaidIt) {
  struct Case {
    const char* why;
    std::string file;
    RefusalCause cause;
  };
  const Mesh mesh{1, 60, 1, 25, 0.0, 6.0, 0.0, 2.0};
  std::string no_bound = test::header(mesh);
  no_bound.erase(no_bound.find("    ( 56)"), test::parameter_line(56, "0.000E+00").size());
  const Case cases[] = {
      {"a record that does not read", shy_table(mesh, 0, 40), RefusalCause::unreadable_record},
      {"a bound missing", no_bound, RefusalCause::missing_parameter},
      {"a T7 header without its r increments", "0 6 59\n2856\n0 2\n1 2 3 4\n1 2 3 4\n",
       RefusalCause::table_header},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    KeptFacts kept;
    Streams case_streams;
    case_streams.keep_console_in_memory();
    Console case_console(case_streams);
    const std::string name = ::testing::TempDir() + "/refused.txt";
    std::ofstream(name, std::ios::binary) << c.file;
    ASSERT_TRUE(case_streams.open_field(name));
    case_streams.open_scratch();
    ParameterTable case_parameters;
    FieldGrid case_grid;
    EXPECT_FALSE(read_field_table(case_streams, ReaderConsole(case_console, &kept), case_parameters,
                                  case_grid));
    ASSERT_EQ(kept.refusals.size(), 1u);
    EXPECT_EQ(kept.refusals[0].cause, c.cause);
    EXPECT_TRUE(case_streams.console_text().ends_with(refusal_text(kept.refusals[0])))
        << case_streams.console_text();
    case_streams.close_all();
  }
}

// Two-line refusals hand both lines over: the row, then the advice.
TEST_F(ReaderFactsTest, AnSf7RowOffItsGridLineIsRefusedWithItsAdvice) {
  std::string file =
      "Electromagnetic fields for a rectangular area with corners at:\n"
      "(Zmin,Rmin) = (0.0,0.0)\n(Zmax,Rmax) = (1.0,1.0)\nZ and R increments: 1 1\n"
      "Z R Ez Er |E| H\n(cm) (cm) (MV/m) (MV/m) (MV/m) (A/m)\n"
      "0 0 1 0 1 0\n0.5 0 1 0 1 0\n";
  EXPECT_FALSE(read(file));
  ASSERT_EQ(facts.refusals.size(), 1u);
  EXPECT_EQ(facts.refusals[0].cause, RefusalCause::table_rows);
  ASSERT_EQ(facts.refusals[0].lines.size(), 2u);
  EXPECT_TRUE(console_text().ends_with(refusal_text(facts.refusals[0]))) << console_text();
  EXPECT_EQ(build_console_line({facts.refusals[0].lines[1][0].text}),
            " The rows must run z fastest, from Zmin and Rmin by the increments.\n");
}

}  // namespace
}  // namespace cavmap
