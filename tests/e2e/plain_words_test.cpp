// What the user is told when a table cannot be converted: the failure report ends with one
// line in plain words, and a table that cannot be opened gets a message that is true.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "e2e/run_cavmap.h"

namespace cavmap::testing {
namespace {

// Each test lays out a table in a fresh scratch directory, runs cavmap there to its end and
// compares the exit status and the text it left on standard output and standard error. Conversions
// that fail are expected to exit with 1 and to put their report on standard error, closing with
// the plain words. Tables that cannot be opened are expected to exit with 2 and to put their
// message last on standard output. Tests that depend on file permissions run cavmap as an ordinary
// user and are skipped where that cannot be done.
const fs::path sample = fs::path(CAVMAP_SAMPLES_DIR) / "tm011.txt";

// The report's lines: the first, and the last (the plain words).
std::string first_line(const std::string& text) {
  // The newline is dropped here, while last_line keeps it. Text without a newline comes back
  // whole, since substr then takes everything.
  return text.substr(0, text.find('\n'));
}
std::string last_line(const std::string& text) {
  // The search starts at the last character but one, so the newline that ends the text is not
  // taken for the start of its last line: in "a\nb\n" it starts at index 2, finds index 1 and
  // yields "b\n".
  const std::size_t start = text.rfind('\n', text.size() - 2);
  return text.substr(start == std::string::npos ? 0 : start + 1);
}

// One failing run and what it must say. `report_starts` and `words` are given without their
// newlines.
struct WordsCase {
  // Also the name of the test case, so it must be unique and made of letters and digits.
  const char* story;
  std::string table;  // cav.txt; the bundled sample when left empty without `empty_table`
  // Tells a table of zero bytes from "use the sample", since `table` is empty in both cases.
  bool empty_table;
  std::string input;  // the answers typed on the console
  std::string report_starts;
  std::string words;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// WordsCase; without it a failing case would be shown as raw bytes.
void PrintTo(const WordsCase& c, std::ostream* os) {
  *os << c.story;
}

class PlainWords : public ::testing::TestWithParam<WordsCase> {};

TEST_P(PlainWords, FollowTheFourLinesOfTheReport) {
  ScratchDir dir;
  const WordsCase& c = GetParam();
  if (c.table.empty() && !c.empty_table) {
    fs::copy_file(sample, dir / "cav.txt");
  } else {
    write_file(dir / "cav.txt", c.table);
  }
  const RunResult result = run_cavmap(dir.path(), c.input);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(first_line(result.err), c.report_starts);
  // The report's own lines are unchanged: the words come after its "lately" line.
  EXPECT_NE(result.err.find("external IO\n" + c.words + "\n"), std::string::npos) << result.err;
  // The check above shows that the words directly follow the report; this one shows that nothing
  // comes after them.
  EXPECT_EQ(last_line(result.err), c.words + "\n");
}

// The length 12 is needed because the literal holds NUL bytes, at which a string built from the
// pointer alone would stop. The literal is split after \x7f because the E of "ELF" is a hex digit
// and would be read as part of the escape. The text at the end has "(" in character 5, as a header
// line does, so the file is not made of binary bytes alone.
const std::string binary_bytes = std::string(
                                     "\x7f"
                                     "ELF\x02\x01\x01\0\0\0\0\0",
                                     12) +
                                 std::string(3000, '\0') + "    ( 42)  \n";

// The typed answers are the table's name, the side and the offset, in that order. The cases with
// an empty `table` and `false` run on the sample, so that only the answers can be at fault.
INSTANTIATE_TEST_SUITE_P(
    EveryCauseThatCanBeTold, PlainWords,
    ::testing::Values(
        WordsCase{"EmptyTable", "", true, "cav.txt\n-1\n0\n", "fmt: end of file",
                  "cavmap: the file cav.txt is empty: give the field table that SF7 or SHY "
                  "wrote."},
        WordsCase{"BinaryFile", binary_bytes, false, "cav.txt\n-1\n0\n", "fmt: end of file",
                  "cavmap: cav.txt is not a text table (it holds binary bytes): give the field "
                  "table that SF7 or SHY wrote as text, not a map or a solution file."},
        WordsCase{"TableEndsInItsHeader", "    ( 42)            1\n    ( 43)            3\n", false,
                  "cav.txt\n-1\n0\n", "fmt: end of file",
                  "cavmap: the table cav.txt ends in its header, before its first node: it was "
                  "cut short, or it is not a field table."},
        // A note or a README whose text has "(" in character 5 of a line.
        WordsCase{"FileThatIsNoTable", "# Cavity notes\n\nRun (cavmap --help) for the options.\n",
                  false, "cav.txt\n-1\n0\n", "fmt: read unexpected character",
                  "cavmap: line 3 of cav.txt has \"(\" in character 5, which marks a header "
                  "parameter, but no parameter follows (a number in characters 6 to 8, a value "
                  "in characters 13 to 22): the file is not a field table that SHY, SF7 or T7 "
                  "wrote, or its header is damaged there."},
        WordsCase{"ParameterValueThatIsNoNumber", "    ( 42)            1\n    ( 43)      n/a\n",
                  false, "cav.txt\n-1\n0\n", "invalid number: incomprehensible list input",
                  "cavmap: line 2 of cav.txt has \"(\" in character 5, which marks a header "
                  "parameter, but no parameter follows (a number in characters 6 to 8, a value "
                  "in characters 13 to 22): the file is not a field table that SHY, SF7 or T7 "
                  "wrote, or its header is damaged there."},
        WordsCase{"OffsetIsAWord", "", false, "cav.txt\n-1\nabc\n",
                  "invalid number: incomprehensible list input",
                  "cavmap: the dipole offset must be a number of cm, such as 0, 0.25 or "
                  "-1.5E-1."},
        WordsCase{"SideWithDecimalPoint", "", false, "cav.txt\n-1.0\n",
                  "invalid integer: read unexpected character",
                  "cavmap: the side must be the whole number 1 (upstream half) or -1 (downstream "
                  "half), written without a decimal point."},
        WordsCase{"ConsoleInputEndsBeforeTheOffset", "", false, "cav.txt\n-1\n",
                  "list in: end of file",
                  "cavmap: the console input ended before every question was answered: give the "
                  "table's name, the side and the dipole offset, one per line."}),
    [](const ::testing::TestParamInfo<WordsCase>& param_info) { return param_info.param.story; });

TEST(PlainWords, MapFolderThatMayNotBeWritten) {
  ScratchDir dir;
  fs::create_directory(dir / "tables");
  fs::copy_file(sample, dir / "tables" / "cav.txt");
  // mkdtemp makes the directory for its owner alone; the ordinary user must be able to enter it.
  chmod(dir.path().c_str(), 0777);
  // The table can still be reached and read, but no file can be created beside it, which is where
  // the map goes.
  chmod((dir / "tables").c_str(), 0555);
  const std::optional<RunResult> result =
      run_cavmap_as_ordinary_user(dir.path(), {"tables/cav.txt", "--side", "-1"});
  if (!result) GTEST_SKIP() << "cannot run as an ordinary user";
  EXPECT_EQ(result->status, 1);
  EXPECT_EQ(result->err,
            "open: Permission denied\n"
            "apparent state: unit 41 named tables/cav.txt.bfm\n"
            "last format: list io\n"
            "lately writing sequential formatted external IO\n"
            "cavmap: no map can be written in the folder tables, which may not be written: copy "
            "the table to a folder of your own and convert it there.\n");
}

// A table that is there but cannot be read is not called missing.
TEST(TableThatCannotBeOpened, FolderIsCalledAFolder) {
  // The folder bears a name that a table could have, so only its kind gives it away.
  ScratchDir dir;
  fs::create_directory(dir / "cav.sf7");
  const RunResult result = run_cavmap_with(dir.path(), {"cav.sf7", "--side", "-1"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(last_line(result.out), " File cav.sf7 is a folder, not a field table.\n");
  EXPECT_FALSE(fs::exists(dir / "cav.sf7.bfm"));
}

TEST(TableThatCannotBeOpened, UnreadableFileGivesTheSystemsReason) {
  ScratchDir dir;
  chmod(dir.path().c_str(), 0777);
  fs::create_directory(dir / "locked");
  fs::copy_file(sample, dir / "cav.txt");
  fs::copy_file(sample, dir / "locked" / "cav.txt");
  // Write permission alone: neither the owner nor anyone else may read the file, so the test holds
  // whether or not it was started as root.
  chmod((dir / "cav.txt").c_str(), 0200);
  chmod((dir / "locked").c_str(), 0666);  // its files may not be reached
  // The first table is refused by its own mode, the second by its folder, which lacks the search
  // permission. Both must give the same reason, although the second cannot even be looked up.
  for (const std::string table : {"cav.txt", "locked/cav.txt"}) {
    const std::optional<RunResult> result =
        run_cavmap_as_ordinary_user(dir.path(), {}, table + "\n-1\n");
    if (!result) GTEST_SKIP() << "cannot run as an ordinary user";
    EXPECT_EQ(result->status, 2);
    EXPECT_EQ(result->err, "");
    EXPECT_EQ(last_line(result->out), " File " + table + " cannot be read: Permission denied\n");
  }
  EXPECT_FALSE(fs::exists(dir / "cav.txt.bfm"));
}

TEST(TableThatCannotBeOpened, MissingFileAndPathThroughAFileStayMissing) {
  ScratchDir dir;
  // A regular file used as a folder makes the lookup fail with "not a directory" rather than "no
  // such file"; both must be reported as missing.
  write_file(dir / "plain", "x");
  // A path is named as given, without the padding of the name field: the file is missing,
  // which says nothing of "this directory".
  for (const std::string table : {"nosuch/cav.txt", "plain/cav.txt", "/nosuch/cav.txt"}) {
    // Two blanks are typed after the name, and the expected message has none.
    const RunResult result = run_cavmap(dir.path(), table + "  \n-1\n");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(last_line(result.out), " File " + table + " does not exist.\n");
  }
}

}  // namespace
}  // namespace cavmap::testing
