// What becomes of a good map from an earlier run, however the next run of the same table
// ends: a completed run replaces both maps and their record whole, every other end leaves
// them byte for byte, creates no map or record where none was, and leaves no file of its own
// behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "e2e/run_cavmap.h"

namespace cavmap::testing {
namespace {

// The tests copy this table into a scratch folder and run there, because the maps and their record
// are written beside the table under its name.
const fs::path sample = fs::path(CAVMAP_SAMPLES_DIR) / "tm011.txt";
// Typed at the program's questions, one line each: the table's name, the side and the dipole
// offset. A test that types the first two lines finds the run waiting at the offset question.
const std::string answers = "tm011.txt\n-1\n0\n";
// The old contents are short texts that no run would write, so a comparison of bytes shows a
// replaced, emptied or partly overwritten file at once.
const std::string old_binary_map = "old binary map, good for PARMELA";
const std::string old_text_map = "old text map";
const std::string old_record = "{\"program\": \"the record of the old maps\"}\n";

// The names in a folder.
std::set<std::string> names_in(const fs::path& dir) {
  // A directory_iterator leaves out "." and ".." but gives hidden files, so a new file left behind
  // under a name with a leading dot shows up in the set.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// The run's new files while it writes its maps, once it has written some of them.
bool maps_are_being_written(const fs::path& dir, const std::string& new_file = ".tm011.txt.asc") {
  // Up to 1000 looks with 5 ms between them, so a run that writes nothing is given up after about
  // 5 s.
  for (int i = 0; i < 1000; ++i) {
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      // rfind with position 0 tests for a prefix, since the new file's name goes on after the
      // map's name. A size above zero shows that data has reached the file, not just that it was
      // created.
      if (name.rfind(new_file, 0) == 0 && entry.file_size() > 0) return true;
    }
    usleep(5000);
  }
  return false;
}

// The bytes of standard output before the first progress token: a run whose output has
// room for them and two more stands still while it writes its maps.
std::size_t transcript_before_progress(const std::vector<std::string>& arguments = {}) {
  // The length is measured on a complete run in a folder of its own, so the caller's folder stays
  // untouched. The arguments must be those of the run that is to be held up, as the text before
  // the progress may differ with them.
  ScratchDir dir;
  fs::copy_file(sample, dir / "tm011.txt");
  const std::string out = run_cavmap_with(dir.path(), arguments, answers).out;
  const std::string header = "Percent completed/to go: ";
  // The position just past the header, counted from the start of the output. Callers add 2, so the
  // run gets a little way into its progress and then finds no room.
  return out.find(header) + header.size();
}

RunResult interrupted_while_writing(const fs::path& dir, int signal_number) {
  // The limited room for output holds the run in the middle of its writing. Without it the maps
  // could be complete before the signal arrives, and the test would then see an ordinary finished
  // run.
  CavmapProcess process(dir, {}, false, false, {}, transcript_before_progress() + 2);
  process.type(answers);
  EXPECT_TRUE(maps_are_being_written(dir));
  process.signal(signal_number);
  return process.wait();
}

// The same for a run that writes the binary map alone.
RunResult interrupted_without_text_map(const fs::path& dir, int signal_number) {
  // The arguments answer all the questions, so nothing is typed here. With --no-asc there is no
  // new text map to watch for, hence the wait for the new binary map instead of the default name.
  const std::vector<std::string> arguments = {"tm011.txt", "--side", "-1", "--no-asc"};
  CavmapProcess process(dir, {}, false, false, arguments,
                        transcript_before_progress(arguments) + 2);
  EXPECT_TRUE(maps_are_being_written(dir, ".tm011.txt.bfm"));
  process.signal(signal_number);
  return process.wait();
}

// The same, and the output stays unread after the signal too: a reader that stopped for
// good. The run must end by itself all the same; 20 s without an end is a run that hangs.
RunResult interrupted_while_nobody_reads(const fs::path& dir, int signal_number) {
  CavmapProcess process(dir, {}, false, false, {}, transcript_before_progress() + 2);
  process.type(answers);
  EXPECT_TRUE(maps_are_being_written(dir));
  EXPECT_TRUE(process.wait_for_output_write());
  process.signal(signal_number);
  // An empty result means that the time ran out. The failure is recorded without leaving the test,
  // and the default result lets the caller's comparisons go on.
  std::optional<RunResult> result = process.wait_unread(20);
  if (!result) {
    ADD_FAILURE() << "the run had not ended 20 s after the signal";
    return {};
  }
  return *result;
}

// One way for a run to end without replacing the maps. The function gets a folder that holds the
// table and the three old files, and must hand it back with the same names in it, whatever it
// changed meanwhile to provoke the end. An empty err_starts matches whatever standard error holds,
// and empty plain_words skip the check of the last line.
struct End {
  const char* story;
  std::function<RunResult(const fs::path& dir)> run;
  int status;
  std::string err_starts;   // how standard error begins
  std::string plain_words;  // its last line, when the report has one
};

// GoogleTest finds this overload through the argument's namespace and uses it to name the case in
// its messages.
void PrintTo(const End& end, std::ostream* os) {
  *os << end.story;
}

class EveryEndOfARun : public ::testing::TestWithParam<End> {};

TEST_P(EveryEndOfARun, LeavesTheOldMapsAsTheyWereAndNothingElse) {
  const End& end = GetParam();
  ScratchDir dir;
  fs::copy_file(sample, dir / "tm011.txt");
  write_file(dir / "tm011.txt.bfm", old_binary_map);
  write_file(dir / "tm011.txt.asc", old_text_map);
  write_file(dir / "tm011.txt.bfm.json", old_record);
  // Taken after the old files are in place and before the run, so that the last check catches both
  // a lost file and an additional one.
  const std::set<std::string> before = names_in(dir.path());
  const RunResult result = end.run(dir.path());
  EXPECT_EQ(result.status, end.status);
  EXPECT_EQ(result.err.substr(0, end.err_starts.size()), end.err_starts);
  // An empty err_starts alone would accept any text, so for status 2 standard error is checked to
  // be empty.
  if (end.status == 2) {
    EXPECT_EQ(result.err, "");
  }
  if (!end.plain_words.empty()) {
    // The search starts at size - 2 to pass over the final newline. For "open: x\ncavmap: y\n", 18
    // characters, it starts at 16, finds the newline at 7 and takes the text from 8, "cavmap:
    // y\n". With a single line nothing is found, and npos + 1 wraps to 0, which takes the whole
    // text.
    EXPECT_EQ(result.err.substr(result.err.rfind('\n', result.err.size() - 2) + 1),
              end.plain_words + "\n");
  }
  EXPECT_EQ(file_contents(dir / "tm011.txt.bfm"), old_binary_map);
  EXPECT_EQ(file_contents(dir / "tm011.txt.asc"), old_text_map);
  EXPECT_EQ(file_contents(dir / "tm011.txt.bfm.json"), old_record);
  EXPECT_EQ(names_in(dir.path()), before);
}

const std::string disk_full_words =
    "cavmap: the disk is full: the new maps were not written and old maps of the same names "
    "are unchanged. Free some space and run again.";

// Status 2 belongs to the two runs stopped by a bad table. Errors and the interrupt, termination
// and hang-up signals give 1, while the quit signal ends in an abort, reported as 128 plus the
// signal's number.
INSTANTIATE_TEST_SUITE_P(
    WithAnOldMapInPlace, EveryEndOfARun,
    ::testing::Values(
        End{"Stopped",
            [](const fs::path& dir) {
              // The first 5000 bytes of the good table followed by a line whose third entry is not
              // a number, so the run gets into the table before it fails. The table keeps its
              // name, so the list of names stays the same.
              write_file(dir / "tm011.txt", file_contents(sample).substr(0, 5000) + "1 2 x\n\n");
              return run_cavmap(dir, answers);
            },
            2, "", ""},
        End{"StoppedWithoutTextMap",
            [](const fs::path& dir) {
              write_file(dir / "tm011.txt", file_contents(sample).substr(0, 5000) + "1 2 x\n\n");
              return run_cavmap_with(dir, {"tm011.txt", "--side", "-1", "--no-asc"});
            },
            2, "", ""},
        End{"InterruptWithoutTextMap",
            [](const fs::path& dir) { return interrupted_without_text_map(dir, SIGINT); }, 1,
            "Interrupt", ""},
        End{"RefusedOffset",
            [](const fs::path& dir) { return run_cavmap(dir, "tm011.txt\n-1\nx\n"); }, 1,
            "invalid number: incomprehensible list input", ""},
        End{"ScratchFolderCannotBeWritten",
            [](const fs::path& dir) {
              // No file can be made in /sys, not even by root.
              return run_cavmap(dir, answers, {"TMPDIR=/sys"});
            },
            1, "open: ",
            "cavmap: no scratch file can be made in the folder named by TMPDIR (or /tmp): set "
            "TMPDIR to a folder you may write in."},
        End{"InterruptWhileTheMapsAreWritten",
            [](const fs::path& dir) { return interrupted_while_writing(dir, SIGINT); }, 1,
            "Interrupt", ""},
        End{"TerminationWhileTheMapsAreWritten",
            [](const fs::path& dir) { return interrupted_while_writing(dir, SIGTERM); }, 1,
            "Killed", ""},
        End{"HangUpWhileTheMapsAreWritten",
            [](const fs::path& dir) { return interrupted_while_writing(dir, SIGHUP); }, 1, "Killed",
            ""},
        End{"InterruptWhileNobodyReadsTheOutput",
            [](const fs::path& dir) { return interrupted_while_nobody_reads(dir, SIGINT); }, 1,
            "Interrupt", ""},
        End{"TerminationWhileNobodyReadsTheOutput",
            [](const fs::path& dir) { return interrupted_while_nobody_reads(dir, SIGTERM); }, 1,
            "Killed", ""},
        End{"QuitWhileTheMapsAreWritten",
            [](const fs::path& dir) { return interrupted_while_writing(dir, SIGQUIT); },
            128 + SIGABRT, "Quit signal", ""},
        End{"FileSizeLimit",
            [](const fs::path& dir) {
              rlimit saved{};
              getrlimit(RLIMIT_FSIZE, &saved);
              rlimit limited = saved;
              // 102400 bytes, far below the 4818528 of the binary map. Lowering just the soft
              // limit leaves the hard one as it was, so the old value can be set again without
              // privileges.
              limited.rlim_cur = 100 * 1024;  // inherited by the run
              setrlimit(RLIMIT_FSIZE, &limited);
              CavmapProcess process(dir);
              // Restored as soon as the run has started with its own copy of the limit; otherwise
              // the test process itself would stay limited for the cases that follow.
              setrlimit(RLIMIT_FSIZE, &saved);
              process.type(answers);
              return process.wait();
            },
            1, "write: File too large",
            "cavmap: the maps reach the file-size limit (ulimit -f): the new maps were not "
            "written and old maps of the same names are unchanged. Raise the limit and run "
            "again."},
        End{"FullDiskUnderTheTextMap",
            [](const fs::path& dir) {
              // The text map's name leads to a full device: the binary map, written in full
              // meanwhile, must not replace the old one alone.
              fs::remove(dir / "tm011.txt.asc");
              fs::create_symlink("/dev/full", dir / "tm011.txt.asc");
              RunResult result = run_cavmap(dir, answers);
              // The link must go before the old text is written back, or the text would go to the
              // full device. The text map compared afterwards is this restored one, so here the
              // proof lies in the unchanged binary map and the list of names.
              fs::remove(dir / "tm011.txt.asc");
              write_file(dir / "tm011.txt.asc", old_text_map);
              return result;
            },
            1, "write: No space left on device", disk_full_words},
        End{"FullDiskUnderTheRecord",
            [](const fs::path& dir) {
              // Both maps are complete when the record fails: neither may take its name.
              fs::remove(dir / "tm011.txt.bfm.json");
              fs::create_symlink("/dev/full", dir / "tm011.txt.bfm.json");
              RunResult result = run_cavmap(dir, answers);
              // The report must name the record as the file that failed, which shows that the run
              // got past the maps and did not stop at one of them.
              EXPECT_NE(result.err.find("apparent state: unit 46 named tm011.txt.bfm.json\n"),
                        std::string::npos);
              fs::remove(dir / "tm011.txt.bfm.json");
              write_file(dir / "tm011.txt.bfm.json", old_record);
              return result;
            },
            1, "write: No space left on device", disk_full_words},
        End{"FolderInThePlaceOfTheRecord",
            [](const fs::path& dir) {
              // A folder cannot be created while a file has the name, so the old record goes
              // first. Removing the folder after the run works just when it is empty, so a file
              // put inside it would fail the test too.
              fs::remove(dir / "tm011.txt.bfm.json");
              fs::create_directory(dir / "tm011.txt.bfm.json");
              RunResult result = run_cavmap(dir, answers);
              fs::remove(dir / "tm011.txt.bfm.json");
              write_file(dir / "tm011.txt.bfm.json", old_record);
              return result;
            },
            1, "open: Is a directory",
            "cavmap: tm011.txt.bfm.json is a folder, so no record can take its place: rename or "
            "remove it."}),
    [](const ::testing::TestParamInfo<End>& param_info) { return param_info.param.story; });

TEST(OldMaps, CompletedRunReplacesThemWholeAndKeepsTheirPermissions) {
  // The reference is a run in a folder without old maps. The second run must match its maps,
  // record and output byte for byte, so none of them may depend on what was there before.
  ScratchDir fresh;
  fs::copy_file(sample, fresh / "tm011.txt");
  const RunResult first = run_cavmap(fresh.path(), answers);
  ASSERT_EQ(first.status, 0);

  ScratchDir dir;
  fs::copy_file(sample, dir / "tm011.txt");
  write_file(dir / "tm011.txt.bfm", old_binary_map);
  write_file(dir / "tm011.txt.asc", old_text_map);
  write_file(dir / "tm011.txt.bfm.json", old_record);
  // Three different modes, so that a default mode or one file's mode given to another would show.
  // They are set with chmod after the files are written, because the umask does not affect chmod.
  chmod((dir / "tm011.txt.bfm").c_str(), 0640);
  chmod((dir / "tm011.txt.asc").c_str(), 0604);
  chmod((dir / "tm011.txt.bfm.json").c_str(), 0600);
  const RunResult again = run_cavmap(dir.path(), answers);
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, first.out);
  EXPECT_EQ(file_contents(dir / "tm011.txt.bfm"), file_contents(fresh / "tm011.txt.bfm"));
  EXPECT_EQ(file_contents(dir / "tm011.txt.asc"), file_contents(fresh / "tm011.txt.asc"));
  EXPECT_EQ(file_contents(dir / "tm011.txt.bfm.json"), file_contents(fresh / "tm011.txt.bfm.json"));
  EXPECT_EQ(fs::status(dir / "tm011.txt.bfm").permissions(), static_cast<fs::perms>(0640));
  EXPECT_EQ(fs::status(dir / "tm011.txt.asc").permissions(), static_cast<fs::perms>(0604));
  EXPECT_EQ(fs::status(dir / "tm011.txt.bfm.json").permissions(), static_cast<fs::perms>(0600));
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"tm011.txt", "tm011.txt.asc",
                                                         "tm011.txt.bfm", "tm011.txt.bfm.json"}));
}

TEST(OldMaps, NoMapIsMadeWhereNoneWasByARunThatDoesNotComplete) {
  ScratchDir dir;
  fs::copy_file(sample, dir / "tm011.txt");
  // The helper waits until new data is on disk, so the run has something to clean up when the
  // signal comes.
  const RunResult result = interrupted_while_writing(dir.path(), SIGINT);
  EXPECT_EQ(result.err, "Interrupt\n");
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"tm011.txt"});
}

// The hidden new files of the maps and their record in a folder.
std::set<std::string> new_files_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const std::string& name : names_in(dir)) {
    // Both marks are required: the leading dot, and ".cavmap-" further on in the name. The
    // finished maps and the table have neither.
    if (name.front() == '.' && name.find(".cavmap-") != std::string::npos) names.insert(name);
  }
  return names;
}

const std::set<std::string> maps_and_table = {"tm011.txt", "tm011.txt.asc", "tm011.txt.bfm",
                                              "tm011.txt.bfm.json"};

// A run killed outright cannot remove its new files; the next run that completes the same
// maps does.
TEST(OldMaps, KilledRunsNewFilesAreRemovedByTheNextRunThatCompletes) {
  ScratchDir fresh;
  fs::copy_file(sample, fresh / "tm011.txt");
  ASSERT_EQ(run_cavmap(fresh.path(), answers).status, 0);

  ScratchDir dir;
  fs::copy_file(sample, dir / "tm011.txt");
  write_file(dir / "tm011.txt.bfm", old_binary_map);
  write_file(dir / "tm011.txt.asc", old_text_map);
  // SIGKILL cannot be caught, so the run gets no chance to clean up. The old maps survive because
  // the new data is still under other names.
  const RunResult killed = interrupted_while_writing(dir.path(), SIGKILL);
  EXPECT_EQ(killed.status, 128 + SIGKILL);
  // One each for the binary map, the text map and the record, so the record's new file exists
  // while the maps are still being written.
  EXPECT_EQ(new_files_in(dir.path()).size(), 3u);
  EXPECT_EQ(file_contents(dir / "tm011.txt.bfm"), old_binary_map);

  const RunResult next = run_cavmap(dir.path(), answers);
  EXPECT_EQ(next.status, 0);
  // Compared with the full list of names, not just the maps, so a leftover of the killed run would
  // fail here.
  EXPECT_EQ(names_in(dir.path()), maps_and_table);
  EXPECT_EQ(file_contents(dir / "tm011.txt.bfm"), file_contents(fresh / "tm011.txt.bfm"));
  EXPECT_EQ(file_contents(dir / "tm011.txt.asc"), file_contents(fresh / "tm011.txt.asc"));
  EXPECT_EQ(file_contents(dir / "tm011.txt.bfm.json"), file_contents(fresh / "tm011.txt.bfm.json"));
}

// Two conversions of the same table at once: the one that completes first removes a killed
// run's new files but not those of the other, which is still running; both complete with
// whole maps.
TEST(OldMaps, TwoRunsAtOnceNeitherRemovesTheOthersFiles) {
  ScratchDir dir;
  fs::copy_file(sample, dir / "tm011.txt");
  interrupted_while_writing(dir.path(), SIGKILL);
  const std::set<std::string> killed_runs_files = new_files_in(dir.path());
  ASSERT_EQ(killed_runs_files.size(), 3u);

  CavmapProcess waiting(dir.path());
  waiting.type("tm011.txt\n-1\n");
  // Once this question is out, the run has its new files but cannot go on without an answer, which
  // keeps it alive for as long as the other run needs.
  ASSERT_TRUE(waiting.wait_for_output("Enter dipole offset"));
  std::set<std::string> waiting_runs_files = new_files_in(dir.path());
  // The folder now holds six hidden files. Taking away the killed run's three leaves those of the
  // waiting run.
  for (const std::string& name : killed_runs_files) waiting_runs_files.erase(name);
  ASSERT_EQ(waiting_runs_files.size(), 3u);

  const RunResult first = run_cavmap_with(dir.path(), {"tm011.txt", "--side", "-1"});
  EXPECT_EQ(first.status, 0);
  // Equality checks both halves at once: the killed run's files are gone, and the waiting run's
  // are all still there.
  EXPECT_EQ(new_files_in(dir.path()), waiting_runs_files);
  const std::string first_binary_map = file_contents(dir / "tm011.txt.bfm");
  const std::string first_text_map = file_contents(dir / "tm011.txt.asc");
  // 39 x 39 x 99 points make 150579 records, and at 32 bytes each that is 4818528 bytes.
  EXPECT_EQ(first_binary_map.size(), 4818528u);

  waiting.type("0\n");
  const RunResult second = waiting.wait();
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(names_in(dir.path()), maps_and_table);
  // The second run replaced the first one's maps with its own. Both used the same table and side,
  // and an offset typed as 0 gives the same bytes as one left out.
  EXPECT_EQ(file_contents(dir / "tm011.txt.bfm"), first_binary_map);
  EXPECT_EQ(file_contents(dir / "tm011.txt.asc"), first_text_map);
}

TEST(OldMaps, ReadOnlyOldMapOrRecordFailsAtTheFirstWriteAndIsNeverReplaced) {
  for (const std::string name : {"tm011.txt.bfm", "tm011.txt.bfm.json"}) {
    SCOPED_TRACE(name);
    ScratchDir dir;
    // Open to everybody, so the ordinary user may make files here and the failure can come from
    // the old file's mode alone. Root would not be held back by that mode, hence the run as
    // another user.
    chmod(dir.path().c_str(), 0777);
    fs::copy_file(sample, dir / "tm011.txt");
    write_file(dir / name, old_binary_map);
    chmod((dir / name).c_str(), 0444);
    const std::optional<RunResult> result =
        run_cavmap_as_ordinary_user(dir.path(), {"tm011.txt", "--side", "-1"});
    if (!result) GTEST_SKIP() << "cannot run as an ordinary user";
    EXPECT_EQ(result->status, 1);
    EXPECT_EQ(result->err.substr(0, result->err.find('\n')), "write start: can't write file");
    EXPECT_NE(result->err.find("may only be read and was left as it was"), std::string::npos);
    EXPECT_EQ(file_contents(dir / name), old_binary_map);
    EXPECT_EQ(fs::status(dir / name).permissions(), static_cast<fs::perms>(0444));
    // Nothing is left beside the table and the protected file. When the record is the protected
    // one, this also shows that no map was put in place without it.
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"tm011.txt", name}));
  }
}

TEST(OldMaps, WritableOldMapInAFolderWhereNoFileCanBeMadeFailsAtTheOpen) {
  ScratchDir dir;
  chmod(dir.path().c_str(), 0777);
  fs::create_directory(dir / "shut");
  fs::copy_file(sample, dir / "shut" / "tm011.txt");
  write_file(dir / "shut" / "tm011.txt.bfm", old_binary_map);
  chmod((dir / "shut" / "tm011.txt.bfm").c_str(), 0666);
  // Shut last, once the table and the old map are inside. Mode 0555 lets the user enter and read
  // but not create a file, while the old map itself stays writable, so a run that wrote straight
  // into it would succeed and be caught here.
  chmod((dir / "shut").c_str(), 0555);
  const std::optional<RunResult> result =
      run_cavmap_as_ordinary_user(dir.path(), {"shut/tm011.txt", "--side", "-1"});
  if (!result) GTEST_SKIP() << "cannot run as an ordinary user";
  EXPECT_EQ(result->status, 1);
  EXPECT_EQ(result->err.substr(0, result->err.find('\n')), "open: Permission denied");
  // The file is named with the folder, just as the table was given on the command line.
  EXPECT_NE(result->err.find("apparent state: unit 41 named shut/tm011.txt.bfm\n"),
            std::string::npos);
  EXPECT_EQ(file_contents(dir / "shut" / "tm011.txt.bfm"), old_binary_map);
}

}  // namespace
}  // namespace cavmap::testing
