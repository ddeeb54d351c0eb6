// The reactions to signals that end a run from outside its flow: the line on standard
// error, the exit status, and the maps and scratch file left as they were.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "e2e/run_cavmap.h"

namespace cavmap::testing {
namespace {

const fs::path sample = fs::path(CAVMAP_SAMPLES_DIR) / "tm011.txt";

TEST(Signals, InterruptEndsTheRunAndLeavesTheMapsAsWritten) {
  ScratchDir dir;
  ScratchDir scratch;
  fs::copy_file(sample, dir / "tm011.txt");
  write_file(dir / "tm011.txt.bfm", "old binary map");
  CavmapProcess process(dir.path(), {"TMPDIR=" + scratch.path().string()});
  process.type("tm011.txt\n-1\n");
  ASSERT_TRUE(process.wait_for_output("[cm]:\n"));
  process.signal(SIGINT);  // while the offset question waits for its reply
  const RunResult result = process.wait();
  EXPECT_EQ(result.err, "Interrupt\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(file_contents(dir / "tm011.txt.bfm"), "old binary map");
  EXPECT_TRUE(fs::is_empty(scratch.path()));
}

TEST(Signals, TerminationRequestIsReportedAsKilled) {
  ScratchDir dir;
  CavmapProcess process(dir.path());
  ASSERT_TRUE(process.wait_for_output("filename: "));
  process.signal(SIGTERM);
  const RunResult result = process.wait();
  EXPECT_EQ(result.err, "Killed\n");
  EXPECT_EQ(result.status, 1);
}

TEST(Signals, QuitEndsByTheAbortSignal) {
  ScratchDir dir;
  CavmapProcess process(dir.path());
  ASSERT_TRUE(process.wait_for_output("filename: "));
  process.signal(SIGQUIT);
  const RunResult result = process.wait();
  EXPECT_EQ(result.err, "Quit signal\n");
  EXPECT_EQ(result.status, 128 + SIGABRT);
}

TEST(Signals, InterruptIgnoredAtStartStaysIgnored) {
  ScratchDir dir;
  CavmapProcess process(dir.path(), {}, /*ignore_interrupt=*/true);
  ASSERT_TRUE(process.wait_for_output("filename: "));
  process.signal(SIGINT);
  process.type("nosuch\n-1\n");
  const RunResult result = process.wait();
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 2);
}

}  // namespace
}  // namespace cavmap::testing
