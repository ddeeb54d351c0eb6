/*
 * Writes small T7 files to a scratch folder, reads them through read_checked_table and checks what
 * comes back: a table with its warnings, or a fault text.
 */
#include "check/inputs/checked_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace cavmap {
namespace {

namespace fs = std::filesystem;

// The reader's warnings reach the check as values, with their figures.
TEST(CheckedTable, KeepsTheReadersWarningsWithTheirFigures) {
  const fs::path dir = fs::temp_directory_path() / ("cavmap-warned-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path path = dir / "coarse.t7";
  {
    std::ofstream out(path, std::ios::binary);
    // Nine increments each way make 10 x 10 = 100 nodes, z from -1 to 2.25 and r from 0.5 to 3;
    // the block closes the stream before the read.
    out << "-1 2.25 9\n1300\n0.5 3 9\n";
    for (int n = 0; n < 100; ++n) out << "1 0.5 1 2\n";
  }
  const TableRead read = read_checked_table(path.string());
  // Removed before the assertions, since a failing ASSERT returns at once and would leave the
  // folder behind.
  fs::remove_all(dir);
  ASSERT_TRUE(read.table) << read.fault;
  const std::vector<WarningFact>& warnings = read.table->warnings;
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0].warning, ReaderWarning::radial_too_coarse);
  // The radial span over 38, 2.5 / 38 = 0.066, against a spacing of 2.5 / 9 = 0.28.
  EXPECT_EQ(warnings[0].suggested_mesh_size, (3.0f - 0.5f) / 38.0f);
  EXPECT_EQ(warnings[1].warning, ReaderWarning::longitudinal_too_coarse);
  EXPECT_EQ(warnings[1].suggested_mesh_size, (2.25f - -1.0f) / 98.0f);
  EXPECT_TRUE(read.table->warned(ReaderWarning::radial_too_coarse));
  EXPECT_FALSE(read.table->warned(ReaderWarning::missing_nodes));
}

// A refused table's fault is the last line of the reader's refusal.
TEST(CheckedTable, ARefusedTableGivesTheLastLineOfItsRefusal) {
  const fs::path dir = fs::temp_directory_path() / ("cavmap-refused-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path path = dir / "short.t7";
  // The header promises 41 x 21 = 861 nodes and two follow; the temporary stream closes as the
  // statement ends.
  std::ofstream(path, std::ios::binary) << "0 4 40\n1300\n0 2 20\n1 2 3 4\n5 6 7 8\n";
  const TableRead read = read_checked_table(path.string());
  fs::remove_all(dir);
  EXPECT_FALSE(read.table);
  EXPECT_EQ(read.fault, "The T7 file ends after 2 of its 861 nodes.");
}

}  // namespace
}  // namespace cavmap
