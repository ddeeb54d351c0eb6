// Two conversions of one table at once, on different sides: the maps and the record that
// stand afterwards are one run's. The first run is cavmap_slow_renames, which stops after
// its binary map has its new name until the test lets it go on; the second is started in
// that window, and the first is let go once the second has either finished or stands
// waiting for the lock on the maps.
#include <gtest/gtest.h>
#include <sys/syscall.h>

#include <set>

#include "e2e/run_cavmap.h"

namespace cavmap::testing {
namespace {

struct Maps {
  std::string binary, text, record;
  friend bool operator==(const Maps&, const Maps&) = default;
};

Maps maps_in(const fs::path& dir) {
  return {file_contents(dir / "tm011.txt.bfm"), file_contents(dir / "tm011.txt.asc"),
          file_contents(dir / "tm011.txt.bfm.json")};
}

// The maps of a run alone, in a folder of their own beside the others.
Maps single_run(const ScratchDir& scratch, const std::string& side) {
  const fs::path dir = scratch / ("alone" + side);
  fs::create_directory(dir);
  fs::copy_file(fs::path(CAVMAP_SAMPLES_DIR) / "tm011.txt", dir / "tm011.txt");
  const RunResult run = run_cavmap_with(dir, {"tm011.txt", "--side", side});
  EXPECT_EQ(run.status, 0) << run.err;
  return maps_in(dir);
}

bool wait_until(const auto& done) {
  for (int i = 0; i < 3000; ++i) {
    if (done()) return true;
    usleep(10000);
  }
  return false;
}

class TwoRunsAtOnce : public ::testing::TestWithParam<std::pair<std::string, std::string>> {};

TEST_P(TwoRunsAtOnce, LeaveTheMapsAndRecordOfOneRun) {
  const auto& [first_side, second_side] = GetParam();
  ScratchDir scratch;
  const Maps first_alone = single_run(scratch, first_side);
  const Maps second_alone = single_run(scratch, second_side);
  ASSERT_NE(first_alone.binary, second_alone.binary);

  // The runs work in folders of their own (their transcripts go there) on one table.
  const fs::path maps = scratch / "maps";
  for (const char* dir : {"maps", "first", "second"}) fs::create_directory(scratch / dir);
  fs::copy_file(fs::path(CAVMAP_SAMPLES_DIR) / "tm011.txt", maps / "tm011.txt");
  const fs::path go = scratch / "go";
  CavmapProcess first(scratch / "first", {"CAVMAP_TEST_GO_FILE=" + go.string()}, false, false,
                      {"../maps/tm011.txt", "--side", first_side}, std::nullopt,
                      CAVMAP_SLOW_RENAMES);
  ASSERT_TRUE(wait_until([&] { return fs::exists(maps / "tm011.txt.bfm"); }))
      << "the first run's binary map never took its name";
  CavmapProcess second(scratch / "second", {}, false, false,
                       {"../maps/tm011.txt", "--side", second_side});
  EXPECT_TRUE(wait_until([&] { return second.ended_already() || second.waits_in(SYS_flock); }));
  write_file(go, "");
  const RunResult first_run = first.wait();
  const RunResult second_run = second.wait();
  EXPECT_EQ(first_run.status, 0) << first_run.err;
  EXPECT_EQ(second_run.status, 0) << second_run.err;

  const Maps standing = maps_in(maps);
  EXPECT_TRUE(standing == first_alone || standing == second_alone)
      << "binary map of side " << (standing.binary == first_alone.binary ? first_side : second_side)
      << ", text map of side " << (standing.text == first_alone.text ? first_side : second_side)
      << ", record of side " << (standing.record == first_alone.record ? first_side : second_side);
  // Nothing stands beside the maps but the table, the maps and their record: no lock file, no
  // run's new file.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(maps)) names.insert(entry.path().filename());
  EXPECT_EQ(names, (std::set<std::string>{"tm011.txt", "tm011.txt.asc", "tm011.txt.bfm",
                                          "tm011.txt.bfm.json"}));
}

INSTANTIATE_TEST_SUITE_P(Sides, TwoRunsAtOnce,
                         ::testing::Values(std::pair<std::string, std::string>{"1", "-1"},
                                           std::pair<std::string, std::string>{"-1", "1"}));

}  // namespace
}  // namespace cavmap::testing
