/*
 * Checks the text Console sends to standard output and the transfer state it leaves in Streams.
 * The fixture points the output descriptor at a temporary file; each test flushes the console,
 * then calls written() to restore the output and read the file.
 */
#include "console/console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace cavmap {
namespace {

// Standard output goes to a temporary file while the test body runs.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Text still buffered by stdio would otherwise come out after the switch and land in the
    // test's file.
    std::fflush(stdout);
    char pattern[] = "/tmp/cavmap-console-XXXXXX";
    const int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    path_ = pattern;
    saved_stdout_ = dup(STDOUT_FILENO);
    dup2(fd, STDOUT_FILENO);
    ::close(fd);
  }
  void TearDown() override { restore(); }

  // What the console wrote, once standard output is back.
  std::string written() {
    // Restoring first lets a failure message reach the real output. TearDown then finds nothing
    // left to do.
    restore();
    std::ifstream in(path_, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), {}};
    ::unlink(path_.c_str());
    return text;
  }

 private:
  void restore() {
    // Negative means SetUp stopped before the switch or the output is already back.
    if (saved_stdout_ < 0) return;
    dup2(saved_stdout_, STDOUT_FILENO);
    ::close(saved_stdout_);
    saved_stdout_ = -1;
  }

  std::string path_;
  int saved_stdout_ = -1;
};

TEST_F(ConsoleTest, PromptStaysOpenUntilTheNextLine) {
  Streams streams;
  Console console(streams);
  console.prompt("Enter the offset: ");
  EXPECT_EQ(streams.transfer.format, "");
  console.line({1});
  EXPECT_EQ(streams.transfer.format, "list io");
  EXPECT_EQ(streams.transfer.direction, Direction::writing);
  EXPECT_EQ(streams.transfer.unit, unit::console_output);
  console.flush();
  EXPECT_EQ(written(), "Enter the offset:  1\n");
}

TEST_F(ConsoleTest, ProgressTokensFollowTheHeaderOnOneLine) {
  Streams streams;
  Console console(streams);
  console.progress_header("Percent completed/to go: ");
  EXPECT_EQ(streams.transfer.format, "");
  // Each token takes a blank and three right-aligned characters, so 1000 and -100 turn into stars.
  for (const std::int32_t token : {10, 20, 100, 1000, -5, -99, -100}) {
    console.progress_token(token);
    EXPECT_EQ(streams.transfer.format, "");
  }
  console.line({" "});
  console.flush();
  EXPECT_EQ(written(), " Percent completed/to go:   10  20 100 ***  -5 -99 ***  \n");
}

}  // namespace
}  // namespace cavmap
