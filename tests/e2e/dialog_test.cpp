// The dialog's early ends, compared byte for byte: standard output, standard error and the
// exit status.
#include <gtest/gtest.h>

#include <string>
#include <filesystem>

#include "e2e/run_cavmap.h"

namespace cavmap::testing {
namespace {

// Each early end is played by running cavmap in an empty scratch directory with scripted console
// input, then comparing both output streams and the exit status with text assembled from the
// prompts, report() and the plain-words lines. A refused side or a missing table is reported on
// standard output with status 2; unreadable or exhausted input is reported on standard error with
// status 1. The last test goes beyond early ends: it runs two whole conversions and compares what
// they write.
const std::string greeting =
    "  \n"
    " *SuperFish field map to PARMELA field map converter*\n"
    "  \n"
    "Enter the Superfish/SHY field map filename: ";
const std::string side_prompt = "Enter 1 for upstream half of cavity, -1 for downstream half: ";

// Builds the expected report line by line: report("fmt: end of file", 5, "(A)", "reading") gives
// the message, the unit with "(unnamed)", "last format: (A)" and "lately reading ...". An empty
// format leaves its line out.
std::string report(const std::string& first, int unit, const std::string& format,
                   const std::string& direction) {
  std::string text = first + "\n";
  text += "apparent state: unit " + std::to_string(unit) +
          (unit == 5 || unit == 6 ? " (unnamed)\n" : "");
  if (!format.empty()) text += "last format: " + format + "\n";
  return text + "lately " + direction + " sequential formatted external IO\n";
}

// The line after the report that says it in plain words.
const std::string side_words =
    "cavmap: the side must be the whole number 1 (upstream half) or -1 (downstream half), "
    "written without a decimal point.\n";
const std::string input_ended_words =
    "cavmap: the console input ended before every question was answered: give the table's "
    "name, the side and the dipole offset, one per line.\n";

struct DialogCase {
  // Also the last part of the test's name, so it must be unique among the cases and hold just
  // letters, digits and underscores, as GoogleTest demands.
  const char* story;
  std::string input;
  std::string out;
  std::string err;
  int status;
};

void PrintTo(const DialogCase& c, std::ostream* os) {
  *os << c.story;
}

class Dialog : public ::testing::TestWithParam<DialogCase> {};

TEST_P(Dialog, TranscriptMatches) {
  // The directory holds no cav.txt, so the cases that name it and still get a complaint about the
  // side show that the side is read and checked before the table is looked for.
  ScratchDir dir;
  const DialogCase& c = GetParam();
  const RunResult result = run_cavmap(dir.path(), c.input);
  EXPECT_EQ(result.out, c.out);
  EXPECT_EQ(result.err, c.err);
  EXPECT_EQ(result.status, c.status);
  EXPECT_TRUE(fs::is_empty(dir.path())) << "no map file may be created on an early end";
}

// A missing table's name is padded with blanks to 16 characters but not cut: nosuch.txt has 10, so
// 6 blanks and the separating one follow, while the 26-letter name stands whole. A side that could
// be read is echoed after the prompt, even if it is then refused; "/" gives no value and echoes 0.
INSTANTIATE_TEST_SUITE_P(
    EarlyEnds, Dialog,
    ::testing::Values(
        DialogCase{"MissingFile", "nosuch.txt\n-1\n",
                   greeting + side_prompt + " -1\n" +
                       " File nosuch.txt       does not exist in this directory.\n",
                   "", 2},
        DialogCase{"EmptyName", "\n1\n",
                   greeting + side_prompt + " 1\n" +
                       " File                  does not exist in this directory.\n",
                   "", 2},
        DialogCase{"LongNameIsTakenWhole", "abcdefghijklmnopqrstuvwxyz\n-1\n",
                   greeting + side_prompt + " -1\n" +
                       " File abcdefghijklmnopqrstuvwxyz does not exist in this directory.\n",
                   "", 2},
        DialogCase{"NameOfSixteenIsNotPadded", "abcdefghijklmnop\n-1\n",
                   greeting + side_prompt + " -1\n" +
                       " File abcdefghijklmnop does not exist in this directory.\n",
                   "", 2},
        DialogCase{"SideAbc", "cav.txt\nabc\n", greeting + side_prompt,
                   report("invalid number: incomprehensible list input", 5, "list io", "reading") +
                       side_words,
                   1},
        DialogCase{"SideWithDecimalPoint", "cav.txt\n1.0\n", greeting + side_prompt,
                   report("invalid integer: read unexpected character", 5, "list io", "reading") +
                       side_words,
                   1},
        DialogCase{"SideTwoIsRefused", "cav.txt\n2\n",
                   greeting + side_prompt + " 2\n" +
                       " The side must be 1 (upstream half) or -1 (downstream half).\n",
                   "", 2},
        DialogCase{"SideWithoutValueIsRefused", "cav.txt\n/\n",
                   greeting + side_prompt + " 0\n" +
                       " The side must be 1 (upstream half) or -1 (downstream half).\n",
                   "", 2},
        DialogCase{"EndOfInputAtTheNamePrompt", "", greeting,
                   report("fmt: end of file", 5, "(A)", "reading") + input_ended_words, 1},
        DialogCase{"EndOfInputAtTheSidePrompt", "cav.txt\n", greeting + side_prompt,
                   report("list in: end of file", 5, "list io", "reading") + input_ended_words, 1}),
    [](const ::testing::TestParamInfo<DialogCase>& param_info) { return param_info.param.story; });

// A reply to the offset question that gives no value ("/") leaves no offset: the run is the
// one that the reply 0 gives, transcript, maps and record alike.
TEST(Dialog, OffsetReplyWithoutValueLeavesNoOffset) {
  const fs::path sample = fs::path(CAVMAP_SAMPLES_DIR) / "tm011.txt";
  // Each run gets its own directory, since both write maps named after tm011.txt and would
  // overwrite each other's.
  ScratchDir none;
  fs::copy_file(sample, none / "tm011.txt");
  const RunResult without_value = run_cavmap(none.path(), "tm011.txt\n1\n/\n");
  ScratchDir zero;
  fs::copy_file(sample, zero / "tm011.txt");
  const RunResult with_zero = run_cavmap(zero.path(), "tm011.txt\n1\n0\n");

  ASSERT_EQ(without_value.status, 0);
  EXPECT_EQ(without_value.out, with_zero.out);
  // Equal transcripts could still be equally wrong, so these two lines are pinned as well.
  EXPECT_NE(without_value.out.find(" Ymin=  -5.69999981 Ymax="), std::string::npos);
  EXPECT_NE(without_value.out.find(" SYM   =  1\n"), std::string::npos);
  for (const char* file : {"tm011.txt.bfm", "tm011.txt.asc", "tm011.txt.bfm.json"}) {
    EXPECT_EQ(file_contents(none / file), file_contents(zero / file)) << file;
  }
}

}  // namespace
}  // namespace cavmap::testing
