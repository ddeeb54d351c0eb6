// Maps named with --output: written under that name in any folder that exists, replaced as
// the maps named after the table are, refused before anything is opened where the folder is
// missing or a map would be the table itself; their record names the table by a path from
// its own folder, which cavmap-check follows with no option from wherever it runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/run_cavmap.h"

namespace cavmap::testing {
namespace {

const fs::path sample = fs::path(CAVMAP_SAMPLES_DIR) / "tm011.txt";

RunResult run_check(const fs::path& dir, const std::vector<std::string>& arguments) {
  CavmapProcess process(dir, {}, false, false, arguments, std::nullopt, CAVMAP_CHECK_BINARY);
  return process.wait();
}

// The maps, record files and leftovers of a folder, by name.
std::vector<std::string> map_files_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".bfm") || name.ends_with(".asc") || name.ends_with(".json") ||
        name.find(".cavmap-") != std::string::npos) {
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(NamedMaps, GoUnderTheNameIntoAFolderWithBlanksWithTheirBfmTakenOff) {
  ScratchDir beside;
  fs::copy_file(sample, beside / "cell.txt");
  ASSERT_EQ(run_cavmap_with(beside.path(), {"cell.txt", "--side", "-1"}).status, 0);

  ScratchDir dir;
  fs::create_directories(dir / "tables");
  fs::create_directories(dir / "maps out");
  fs::copy_file(sample, dir / "tables" / "cell.txt");
  const RunResult run = run_cavmap_with(
      dir / "tables", {"cell.txt", "--side", "-1", "--output", "../maps out/cell up.bfm"});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.err, "");
  const fs::path maps = dir / "maps out";
  EXPECT_EQ(map_files_in(maps),
            (std::vector<std::string>{"cell up.asc", "cell up.bfm", "cell up.bfm.json"}));
  EXPECT_EQ(map_files_in(dir / "tables"), std::vector<std::string>{});
  EXPECT_EQ(file_contents(maps / "cell up.bfm"), file_contents(beside / "cell.txt.bfm"));
  EXPECT_EQ(file_contents(maps / "cell up.asc"), file_contents(beside / "cell.txt.asc"));
  // The record is the one beside the table but for the names it gives.
  std::string expected = file_contents(beside / "cell.txt.bfm.json");
  expected = replaced(expected, "\"name\": \"cell.txt\"", "\"name\": \"../tables/cell.txt\"");
  expected = replaced(expected, "\"binary\": \"cell.txt.bfm\"", "\"binary\": \"cell up.bfm\"");
  expected = replaced(expected, "\"text\": \"cell.txt.asc\"", "\"text\": \"cell up.asc\"");
  EXPECT_EQ(file_contents(maps / "cell up.bfm.json"), expected);
  // The transcript names the files written, as it names the maps after the table.
  EXPECT_NE(run.out.find(" >>> Binary output file:  ../maps out/cell up.bfm\n"), std::string::npos);
  EXPECT_NE(run.out.find(" >>> ASCII output file :  ../maps out/cell up.asc\n"), std::string::npos);
}

TEST(NamedMaps, ShortOptionWithoutTextMapWritesTheBinaryMapAndRecordAlone) {
  ScratchDir dir;
  fs::copy_file(sample, dir / "cell.txt");
  const RunResult run =
      run_cavmap_with(dir.path(), {"-o", "up", "--no-asc", "cell.txt", "--side=1"});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(map_files_in(dir.path()), (std::vector<std::string>{"up.bfm", "up.bfm.json"}));
  EXPECT_NE(file_contents(dir / "up.bfm.json").find("\"name\": \"cell.txt\""), std::string::npos);
}

// Wherever the maps go, the record leads back to the table, and the check finds it there
// with no option, run from a folder of its own: beside, below, above, and through a link to
// a folder elsewhere (where the path by the link's name would lead astray).
TEST(NamedMaps, RecordLeadsTheCheckToTheTableFromWhereverTheMapsLie) {
  struct Case {
    std::string output;    // as given, from the table's folder
    std::string map;       // the binary map, from the scratch folder
    std::string recorded;  // the table's name in the record
  };
  const Case cases[] = {
      {"cell", "top/tables/cell.bfm", "cell.txt"},
      {"sub/cell", "top/tables/sub/cell.bfm", "../cell.txt"},
      {"../cell", "top/cell.bfm", "tables/cell.txt"},
      {"linked/cell", "elsewhere/deep/cell.bfm", "../../top/tables/cell.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    ScratchDir dir;
    fs::create_directories(dir / "top" / "tables" / "sub");
    fs::create_directories(dir / "elsewhere" / "deep");
    fs::create_directory_symlink("../../elsewhere/deep", dir / "top" / "tables" / "linked");
    fs::create_directories(dir / "away");
    fs::copy_file(sample, dir / "top" / "tables" / "cell.txt");
    const RunResult run =
        run_cavmap_with(dir / "top" / "tables", {"cell.txt", "--side", "1", "--output", c.output});
    ASSERT_EQ(run.status, 0) << run.out;
    const std::string record = file_contents(dir / (c.map + ".json"));
    EXPECT_NE(record.find("\"name\": \"" + c.recorded + "\""), std::string::npos) << record;
    const RunResult check = run_check(dir / "away", {"../" + c.map});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("verdict: consistent"), std::string::npos) << check.out;
    EXPECT_EQ(check.out.find("not checked against its table"), std::string::npos) << check.out;
  }
}

// Refused with a message (status 2) before any map is opened: nothing is made, no folder
// either, and the table is as it was.
TEST(NamedMaps, MissingFolderAndTheTableItselfAreRefusedLeavingEverythingAsItWas) {
  struct Case {
    std::string table;
    std::string output;
    std::string message;
  };
  const Case cases[] = {
      {"cell.txt", "no such/cell",
       " Folder no such/ of the maps does not exist: cavmap makes no folder; create it, or name "
       "the maps in a folder that exists.\n"},
      {"cell.txt", "plain/cell", " Folder plain/ of the maps is not a folder.\n"},
      {"cell.asc", "cell",
       " Map cell.asc would replace the table itself: name the maps otherwise.\n"},
      // A second name of the table, by a hard link: the same file.
      {"cell.txt", "other",
       " Map other.bfm would replace the table itself: name the maps otherwise.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    ScratchDir dir;
    fs::copy_file(sample, dir / c.table);
    write_file(dir / "plain", "a file\n");
    fs::create_hard_link(dir / c.table, dir / "other.bfm");
    const RunResult run =
        run_cavmap_with(dir.path(), {c.table, "--side", "1", "--output", c.output});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.out.ends_with(c.message)) << run.out;
    EXPECT_EQ(file_contents(dir / c.table), file_contents(sample));
    std::vector<std::string> files = {"other.bfm"};
    if (c.table.ends_with(".asc")) files.insert(files.begin(), c.table);
    EXPECT_EQ(map_files_in(dir.path()), files);
    EXPECT_FALSE(fs::exists(dir / "no such"));
  }
}

TEST(NamedMaps, RepeatedOrWithoutATableOrWithoutAFileNameIsABadCommandLine) {
  const std::vector<std::string> lines[] = {
      {"cell.txt", "--side", "1", "--output", "a", "-o", "b"},
      {"--output", "a", "--side", "1"},
      {"cell.txt", "--side", "1", "--output", ""},
      {"cell.txt", "--side", "1", "--output", ".bfm"},
      {"cell.txt", "--side", "1", "--output=maps/"},
      {"cell.txt", "--side", "1", "-o"},
  };
  for (const std::vector<std::string>& line : lines) {
    SCOPED_TRACE(line.back());
    ScratchDir dir;
    fs::copy_file(sample, dir / "cell.txt");
    fs::create_directories(dir / "maps");
    const RunResult run = run_cavmap_with(dir.path(), line);
    EXPECT_EQ(run.status, 64);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with("cavmap: ")) << run.err;
    EXPECT_EQ(map_files_in(dir.path()), std::vector<std::string>{});
    EXPECT_TRUE(fs::is_empty(dir / "maps"));
  }
}

// Old maps of the name stay whole through a run that stops, and a run that completes
// replaces all three and removes what killed runs left beside them.
TEST(NamedMaps, OldMapsOfTheNameAreReplacedWholeOnlyByACompletedRun) {
  ScratchDir dir;
  fs::create_directories(dir / "maps");
  fs::copy_file(sample, dir / "cell.txt");
  write_file(dir / "bad.txt", replaced(file_contents(sample), "1.97119E+01", "abc"));
  for (const char* ending : {".bfm", ".asc", ".bfm.json"}) {
    write_file(dir / "maps" / (std::string("up") + ending), "old\n");
  }
  write_file(dir / "maps" / ".up.bfm.cavmap-a1B2c3", "left by a killed run\n");
  const RunResult stopped =
      run_cavmap_with(dir.path(), {"bad.txt", "--side", "1", "-o", "maps/up"});
  EXPECT_EQ(stopped.status, 2);
  for (const char* ending : {".bfm", ".asc", ".bfm.json"}) {
    EXPECT_EQ(file_contents(dir / "maps" / (std::string("up") + ending)), "old\n") << ending;
  }
  const RunResult completed =
      run_cavmap_with(dir.path(), {"cell.txt", "--side", "1", "-o", "maps/up"});
  ASSERT_EQ(completed.status, 0) << completed.out;
  EXPECT_EQ(map_files_in(dir / "maps"),
            (std::vector<std::string>{"up.asc", "up.bfm", "up.bfm.json"}));
  EXPECT_NE(file_contents(dir / "maps" / "up.bfm"), "old\n");
  EXPECT_NE(file_contents(dir / "maps" / "up.asc"), "old\n");
  EXPECT_NE(file_contents(dir / "maps" / "up.bfm.json").find("\"name\": \"../cell.txt\""),
            std::string::npos);
}

}  // namespace
}  // namespace cavmap::testing
