// The command line: a run whose answers are given gives the dialog's maps and transcript,
// with each answer shown after its question; a bad command line ends before any file is
// opened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/run_cavmap.h"
#include "grid/field_grid.h"

namespace cavmap::testing {
namespace {

// Tests that convert it work on a copy in a scratch folder, because the maps are written beside
// the table.
const fs::path sample = fs::path(CAVMAP_SAMPLES_DIR) / "tm011.txt";

const std::string name_prompt = "Enter the Superfish/SHY field map filename: ";
const std::string side_prompt = "Enter 1 for upstream half of cavity, -1 for downstream half: ";
// Unlike the two prompts, this question carries its own line end, so the answer shown after it
// stands on a line of its own. All three strings must match the converter's text exactly, or no
// answer is inserted.
const std::string offset_question = " Enter dipole offset of field in Y-direction [cm]:\n";

// The dialog's transcript with each answer written after its question and a line end.
std::string with_answers_shown(std::string transcript, const std::string& name,
                               const std::string& side, const std::string& offset) {
  // Changes the function's own copy of the transcript; the caller's dialog output stays as it was.
  const auto insert_after = [&transcript](const std::string& question, const std::string& text) {
    const std::size_t at = transcript.find(question);
    // A question that is not found leaves the transcript alone, and the difference then shows in
    // the caller's comparison.
    if (at == std::string::npos) return;
    transcript.insert(at + question.size(), text + "\n");
  };
  // Each call searches the text afresh, so the characters added by an earlier answer do not upset
  // the place of a later one.
  insert_after(name_prompt, name);
  insert_after(side_prompt, side);
  insert_after(offset_question, offset);
  return transcript;
}

// The two runs use separate folders, so neither can pass on maps that the other made.
TEST(CommandLine, GivesTheDialogsMapsWithTheAnswersShownInTheTranscript) {
  ScratchDir typed;
  fs::copy_file(sample, typed / "tm011.txt");
  const RunResult dialog = run_cavmap(typed.path(), "tm011.txt\n1\n0.5\n");
  // The dialog run is the reference for all that follows, so the test stops here if it failed.
  ASSERT_EQ(dialog.status, 0);

  ScratchDir given;
  fs::copy_file(sample, given / "tm011.txt");
  // Standard input is not read: what is typed there is no answer.
  const RunResult command_line =
      run_cavmap_with(given.path(), {"tm011.txt", "--side", "1", "--offset", "0.5"}, "x\n-1\n9\n");
  EXPECT_EQ(command_line.status, 0);
  EXPECT_EQ(command_line.err, "");
  EXPECT_EQ(command_line.out, with_answers_shown(dialog.out, "tm011.txt", "1", "0.5"));
  EXPECT_EQ(file_contents(given / "tm011.txt.bfm"), file_contents(typed / "tm011.txt.bfm"));
  EXPECT_EQ(file_contents(given / "tm011.txt.asc"), file_contents(typed / "tm011.txt.asc"));
}

TEST(CommandLine, OffsetNotGivenIsNone) {
  ScratchDir dir;
  fs::copy_file(sample, dir / "tm011.txt");
  // Also covers the form with an equals sign, and an option placed before the table's name.
  const RunResult result = run_cavmap_with(dir.path(), {"--side=-1", "tm011.txt"});
  EXPECT_EQ(result.status, 0);
  // The default is shown as 0 in the place where a given offset would stand.
  EXPECT_NE(result.out.find(offset_question + "0\n  \n PARMELA mesh:"), std::string::npos);
  // An offset of 0 leaves the Y range centred: it starts at -5.69999981, as the X range does.
  EXPECT_NE(result.out.find(" Ymin=  -5.69999981 Ymax="), std::string::npos);
}

TEST(CommandLine, HelpAndVersionEndWithStatusZero) {
  ScratchDir dir;
  const RunResult help = run_cavmap_with(dir.path(), {"--help"});
  EXPECT_EQ(help.status, 0);
  // Only the usage line is compared, which leaves the rest of the help free to change.
  EXPECT_EQ(help.out.substr(0, help.out.find('\n')),
            "usage: cavmap TABLE --side 1|-1 [--offset Y] [--output NAME] [--no-asc]");
  EXPECT_EQ(help.err, "");

  const RunResult version = run_cavmap_with(dir.path(), {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.substr(0, 7), "cavmap ");
  // The smallest grid is built from the constants in field_grid.h, so a change to them needs no
  // change here.
  EXPECT_NE(version.out.find("(field grid of at least " + std::to_string(NRMP) + " radial x " +
                             std::to_string(NZMP) +
                             " longitudinal nodes, grown to the mesh of each table up to "
                             "16777216 nodes)\n"),
            std::string::npos);
  // Neither option may leave a file behind; the folder started out empty.
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// The story also serves as the test's name, so it must be unique and hold only letters and digits.
// The problem leaves out the program's name and the usage hint, which the test adds.
struct UsageCase {
  const char* story;
  std::vector<std::string> arguments;
  std::string problem;  // the part of the one-line message that names the fault
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// UsageCase. A failure then shows the story instead of the raw bytes.
void PrintTo(const UsageCase& c, std::ostream* os) {
  *os << c.story;
}

class UsageError : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageError, OneLineOnStandardErrorAndStatus64BeforeAnyFileIsOpened) {
  ScratchDir dir;
  fs::copy_file(sample, dir / "tm011.txt");
  const UsageCase& c = GetParam();
  // Standard input holds a full set of valid answers: a run that wrongly fell back to the dialog
  // could convert the table, and the checks below would notice.
  const RunResult result = run_cavmap_with(dir.path(), c.arguments, "tm011.txt\n-1\n0\n");
  EXPECT_EQ(result.status, 64);
  EXPECT_EQ(result.out, "");
  // The whole of standard error is compared, so a second message would fail the test too.
  EXPECT_EQ(result.err,
            "cavmap: " + c.problem +
                " (usage: cavmap TABLE --side 1|-1 [--offset Y] [--output NAME] [--no-asc]; cavmap "
                "--help tells more)\n");
  EXPECT_FALSE(fs::exists(dir / "tm011.txt.bfm"));
  EXPECT_FALSE(fs::exists(dir / "tm011.txt.asc"));
}

// The values cover both ways to write an option, with a blank or an equals sign. A number must be
// the whole value, so 0.5cm is refused, and it must fit a float: 1e39 fits a double but exceeds
// the float limit of about 3.4e38. The side is matched more strictly, since even 1.0 is refused.
INSTANTIATE_TEST_SUITE_P(
    BadCommandLines, UsageError,
    ::testing::Values(
        UsageCase{
            "UnknownOption", {"tm011.txt", "--side", "-1", "--fast"}, "unknown option '--fast'"},
        UsageCase{"MissingTable", {"--side", "-1", "--offset", "0"}, "no field table named"},
        UsageCase{"TwoTables",
                  {"tm011.txt", "other.txt", "--side", "-1"},
                  "one field table at a time: 'tm011.txt' and 'other.txt'"},
        UsageCase{"MissingSide", {"tm011.txt"}, "the side is missing: --side 1 or --side -1"},
        UsageCase{"SideWithoutValue", {"tm011.txt", "--side"}, "option '--side' needs a value"},
        UsageCase{"SideTwo", {"tm011.txt", "--side", "2"}, "the side must be 1 or -1, not '2'"},
        UsageCase{"SideWithDecimalPoint",
                  {"tm011.txt", "--side=1.0"},
                  "the side must be 1 or -1, not '1.0'"},
        UsageCase{"SideGivenTwice",
                  {"tm011.txt", "--side", "1", "--side", "-1"},
                  "option '--side' given twice"},
        UsageCase{"OffsetWord",
                  {"tm011.txt", "--side", "-1", "--offset", "abc"},
                  "the offset must be a number of cm, not 'abc'"},
        UsageCase{"OffsetWithUnit",
                  {"tm011.txt", "--side", "-1", "--offset", "0.5cm"},
                  "the offset must be a number of cm, not '0.5cm'"},
        UsageCase{"OffsetBeyondSinglePrecision",
                  {"tm011.txt", "--side", "-1", "--offset=1e39"},
                  "the offset must be a number of cm, not '1e39'"},
        UsageCase{"NoAscWithAValue",
                  {"tm011.txt", "--side", "-1", "--no-asc=yes"},
                  "option '--no-asc' takes no value: '--no-asc=yes'"},
        UsageCase{"OffsetWithoutValue",
                  {"tm011.txt", "--side", "-1", "--offset"},
                  "option '--offset' needs a value"}),
    [](const ::testing::TestParamInfo<UsageCase>& param_info) { return param_info.param.story; });

}  // namespace
}  // namespace cavmap::testing
