#include "session/console.h"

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
    // Text still buffered in stdout must go out first, or it would land in the temporary file
    // after the dup2.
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
    restore();
    std::ifstream in(path_, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), {}};
    ::unlink(path_.c_str());
    return text;
  }

 private:
  void restore() {
    if (saved_stdout_ < 0) return;
    dup2(saved_stdout_, STDOUT_FILENO);
    ::close(saved_stdout_);
    // Marks standard output as back, so the restore() in TearDown returns at once after written().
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
  // A token takes a blank and three columns: 10 gives "  10", while 1000 and -100 need four
  // columns and give " ***".
  for (const std::int32_t token : {10, 20, 100, 1000, -5, -99, -100}) {
    console.progress_token(token);
    EXPECT_EQ(streams.transfer.format, "");
  }
  console.line({" "});
  console.flush();
  EXPECT_EQ(written(), " Percent completed/to go:   10  20 100 ***  -5 -99 ***  \n");
}

// A program that runs the reader for its own ends keeps the console in memory: nothing
// reaches standard output, and every line, prompt and token is there to read.
TEST_F(ConsoleTest, ConsoleKeptInMemoryWritesNothingToStandardOutput) {
  Streams streams;
  streams.keep_console_in_memory();
  Console console(streams);
  console.line({"Logical Nr x Nz : ", 41, " x ", 161});
  console.progress_header("Percent completed/to go: ");
  console.progress_token(10);
  const std::string long_line(100000, 'x');  // beyond the stream's buffer
  console.line({long_line});
  EXPECT_EQ(streams.console_text(), build_console_line({"Logical Nr x Nz : ", 41, " x ", 161}) +
                                        " Percent completed/to go:   10" +
                                        build_console_line({long_line}));
  EXPECT_EQ(written(), "");
}

}  // namespace
}  // namespace cavmap
