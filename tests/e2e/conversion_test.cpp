// Complete runs of the built converter on the bundled sample and on small field files:
// the transcript, the map files, and what becomes of them when a run ends early.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "e2e/json_value.h"
#include "e2e/run_cavmap.h"

namespace cavmap::testing {
namespace {

const fs::path sample = fs::path(CAVMAP_SAMPLES_DIR) / "tm011.txt";
// One line of 85 bytes for each mesh point: six numbers of 1 + 13 characters and a line end, times
// 39 x 39 x 99 = 150579 points. The size depends on the mesh and not on the table, so the small
// tables below give it too.
constexpr std::uintmax_t text_map_size = 12799215;
// 32 bytes for each of the same 150579 points.
constexpr std::uintmax_t binary_map_size = 4818528;

// Compared byte for byte, so trailing blanks count: the empty-looking lines hold two, and names
// are padded to 16 characters. Typed answers do not appear, which is why the side question follows
// the name question on one line; the -1 after it is printed by the program. The steps divide by
// one less than the number of nodes: 11.4 / 38 = 0.3 in x and y, 6.4 / 98 = 0.0653 in z.
const std::string downstream_transcript = R"(  
 *SuperFish field map to PARMELA field map converter*
  
Enter the Superfish/SHY field map filename: Enter 1 for upstream half of cavity, -1 for downstream half:  -1
  
 Mesh dimensions: 
 Logical Nr x Nz :  41 x  161
 Physical r x z  :   6. x   6.4000001
 Total mesh points:  6601
  
  
 Loading fields...
  
 4429 -10.4499998  0.
  
 Done reading in Superfish/SHY file.
  
 Enter dipole offset of field in Y-direction [cm]:
  
 PARMELA mesh:  39 x  39 x  99
 Total points:  150579
  
 Mapped field region: (In PARMELA coordinates)
 Xmin=  -5.69999981 Xmax=   5.69999981 Xstep=   0.299999982
 Ymin=  -5.69999981 Ymax=   5.69999981 Ystep=   0.299999982
 Zmin=   0. Zmax=   6.4000001 Zstep=   0.0653061271
  
 Make sure CCELL card entries are: 
 XAPER =   5.69999981
 YAPER =   5.69999981
 SYM   =  -1
  
 Beginning interpolation of data, and construction
 of field map files... 
  
 Percent completed/to go:   10  20  30  40  50  60  70  80  90  
 POISSON to PARMELA field map conversion complete. 
 Input file:  tm011.txt       
  
 >>> Binary output file:  tm011.txt.bfm       
 >>> ASCII output file :  tm011.txt.asc       
  
 Enter the name of the binary field map on the line 
 following the CCELL card, complete with the .bfm 
 extension. The ASCII version of the file should be 
 used for verifying the interpolation only, and then 
 deleted. (It requires 13.6 MB of storage) 
  
  
)";

// A small table of 3 x 3 nodes, r changing fastest, with the given lines after the header.
std::string small_table(const std::string& records) {
  // The three empty lines after the column heading belong to the header, as in the bundled sample;
  // the first record has to follow them directly.
  return "    ( 42)            1\n"
         "    ( 43)            3\n"
         "    ( 44)            1\n"
         "    ( 45)            3\n"
         "    ( 54)   0.0000E+00\n"
         "    ( 55)   2.0000E+00\n"
         "    ( 56)   0.0000E+00\n"
         "    ( 57)   2.0000E+00\n"
         "   K   L        H-PH    Z    R\n"
         "\n"
         "\n"
         "\n" +
         records;
}

// Writes all nine nodes, two lines to a node, in the order that the header promises: l, and with
// it R, runs fastest. Node k = 2, l = 3 becomes "2 3 1.0 1.0 2.0 2.0 0.5 0 0", that is Z = 1.0 and
// R = 2.0. The second line is plain words, so a reader that wanted numbers there would fail.
std::string records_of_small_table() {
  std::string text;
  for (int k = 1; k <= 3; ++k) {
    for (int l = 1; l <= 3; ++l) {
      text += std::to_string(k) + " " + std::to_string(l) + " 1.0 " + std::to_string(k - 1) +
              ".0 " + std::to_string(l - 1) + ".0 2.0 0.5 0 0\nsecond line\n";
    }
  }
  return text;
}

std::vector<std::string> names_in_folder(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  // A directory iterator gives names in no fixed order, so they are sorted to be compared with a
  // list. Comparing the whole list also catches files left over under temporary names.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Conversion, BundledSampleGivesTheExactTranscriptAndBothMaps) {
  ScratchDir dir;
  fs::copy_file(sample, dir / "tm011.txt");
  const RunResult result = run_cavmap(dir.path(), "tm011.txt\n-1\n0\n");
  EXPECT_EQ(result.out, downstream_transcript);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  // Of the maps only the sizes are checked here; their bytes are compared between runs in other
  // tests.
  EXPECT_EQ(fs::file_size(dir / "tm011.txt.asc"), text_map_size);
  EXPECT_EQ(fs::file_size(dir / "tm011.txt.bfm"), binary_map_size);
}

TEST(Conversion, LongerOldMapsAreCutToTheNewMaps) {
  ScratchDir dir;
  fs::copy_file(sample, dir / "tm011.txt");
  // This run in a folder without old maps supplies the reference for the second one.
  ASSERT_EQ(run_cavmap(dir.path(), "tm011.txt\n1\n0\n").status, 0);
  const std::string text_map = file_contents(dir / "tm011.txt.asc");
  const std::string binary_map = file_contents(dir / "tm011.txt.bfm");

  ScratchDir again;
  fs::copy_file(sample, again / "tm011.txt");
  // The old maps are 999 bytes longer than the new ones, so writing over them in place without
  // cutting would leave a tail of x and the comparison would fail.
  write_file(again / "tm011.txt.asc", std::string(text_map_size + 999, 'x'));
  write_file(again / "tm011.txt.bfm", std::string(binary_map_size + 999, 'x'));
  ASSERT_EQ(run_cavmap(again.path(), "tm011.txt\n1\n0\n").status, 0);
  EXPECT_EQ(file_contents(again / "tm011.txt.asc"), text_map);
  EXPECT_EQ(file_contents(again / "tm011.txt.bfm"), binary_map);
}

// The maps take the table's whole name and go beside it, whether the name is given on the
// command line or typed, a path or not: blanks inside a name belong to it, a long name is
// neither cut nor padded, and a short typed name or path is padded to 16 characters as the
// name field holds it. A table given by its whole path from another folder leaves nothing
// in that folder.
TEST(Conversion, MapsTakeTheTablesWholeNameAndGoBesideIt) {
  struct Case {
    const char* story;
    std::string table;  // the table's place in the folder
    bool given;         // its whole path on the command line, run from another folder
    std::string typed;  // else the name typed in the dialog, run from the folder
    std::string input_name;  // as the final report shows them, without the folder's path
    std::string binary_name;
    std::string text_name;
  };
  const Case cases[] = {
      {"blanks in the folder and the name, given", "my cells/OUTSF7 b.TXT", true, "",
       "my cells/OUTSF7 b.TXT", "my cells/OUTSF7 b.TXT.bfm", "my cells/OUTSF7 b.TXT.asc"},
      {"a short name with a blank, typed", "my cav", false, "my cav", "my cav          ",
       "my cav.bfm          ", "my cav.asc          "},
      {"blanks in the folder and the name, typed", "my cells/OUTSF7 b.TXT", false,
       "my cells/OUTSF7 b.TXT", "my cells/OUTSF7 b.TXT", "my cells/OUTSF7 b.TXT.bfm",
       "my cells/OUTSF7 b.TXT.asc"},
      {"a long name, typed", "linac_cell_03_final.sf7", false, "linac_cell_03_final.sf7",
       "linac_cell_03_final.sf7", "linac_cell_03_final.sf7.bfm", "linac_cell_03_final.sf7.asc"},
      {"a path into a folder, given", "tables/cav.txt", true, "", "tables/cav.txt",
       "tables/cav.txt.bfm", "tables/cav.txt.asc"},
      {"a short path, typed", "tables/cav.txt", false, "tables/cav.txt", "tables/cav.txt  ",
       "tables/cav.txt.bfm  ", "tables/cav.txt.asc  "},
  };
  std::string first_binary_map;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.story);
    ScratchDir elsewhere;
    ScratchDir dir;
    fs::create_directories((dir / c.table).parent_path());
    write_file(dir / c.table, small_table(records_of_small_table()));
    // The file that the first 16 characters of a long name name is another one, and must
    // stay unread.
    write_file(dir / "linac_cell_03_fi", "not a field table\n");
    const std::string path = dir.path().string() + "/";
    const RunResult result =
        c.given ? run_cavmap_with(elsewhere.path(), {path + c.table, "--side", "-1"})
                : run_cavmap(dir.path(), c.typed + "\n-1\n0\n");
    EXPECT_EQ(result.status, 0) << result.out;
    const std::string folder = c.given ? path : "";
    EXPECT_NE(result.out.find("\n Input file:  " + folder + c.input_name + "\n"),
              std::string::npos);
    EXPECT_NE(result.out.find("\n >>> Binary output file:  " + folder + c.binary_name + "\n"),
              std::string::npos);
    EXPECT_NE(result.out.find("\n >>> ASCII output file :  " + folder + c.text_name + "\n"),
              std::string::npos);
    const std::string binary_map = file_contents(dir / (c.table + ".bfm"));
    EXPECT_EQ(binary_map.size(), binary_map_size);
    EXPECT_EQ(fs::file_size(dir / (c.table + ".asc")), text_map_size);
    if (first_binary_map.empty()) first_binary_map = binary_map;
    EXPECT_EQ(binary_map, first_binary_map);
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
    EXPECT_FALSE(fs::exists(dir / "my.bfm"));
  }
}

// The record lies beside the table and the maps, and names them without the folder.
TEST(Conversion, RecordOfATableNamedByItsPathNamesTheFilesWithoutTheFolder) {
  ScratchDir elsewhere;
  ScratchDir dir;
  fs::create_directory(dir / "tables");
  write_file(dir / "tables" / "cav.txt", small_table(records_of_small_table()));
  const std::string table = (dir / "tables" / "cav.txt").string();
  ASSERT_EQ(run_cavmap_with(elsewhere.path(), {table, "--side", "-1"}).status, 0);
  const std::optional<JsonValue> record =
      read_json(file_contents(dir / "tables" / "cav.txt.bfm.json"));
  ASSERT_TRUE(record);
  EXPECT_EQ((*record)["table"]["name"].text, "cav.txt");
  EXPECT_EQ((*record)["maps"]["binary"].text, "cav.txt.bfm");
  EXPECT_EQ((*record)["maps"]["text"].text, "cav.txt.asc");
}

TEST(Conversion, AnswersWithCrLfLineEndsReadAsTyped) {
  ScratchDir typed;
  ScratchDir crlf;
  write_file(typed / "cav.txt", small_table(records_of_small_table()));
  write_file(crlf / "cav.txt", small_table(records_of_small_table()));
  const RunResult plain = run_cavmap(typed.path(), "cav.txt\n-1\n\n0.5\n");
  // The same answers with a carriage return before each line end. Kept as part of the name, it
  // would make the table impossible to find; the line between side and offset, empty in the first
  // run, holds nothing but the carriage return here and must count as empty too.
  const RunResult windows = run_cavmap(crlf.path(), "cav.txt\r\n-1\r\n\r\n0.5\r\n");
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(windows.status, 0);
  EXPECT_EQ(windows.err, "");
  EXPECT_EQ(windows.out, plain.out);
  EXPECT_EQ(file_contents(crlf / "cav.txt.bfm"), file_contents(typed / "cav.txt.bfm"));
}

TEST(Conversion, TableCutShortConvertsWithAWarningOfTheMissingNodes) {
  ScratchDir dir;
  // The first 2000 lines: 27 of header, 3 after the column heading, then 985 records of
  // the 41 x 161 = 6601 nodes.
  const std::string whole = file_contents(sample);
  std::size_t end = 0;
  for (int line = 0; line < 2000; ++line) end = whole.find('\n', end) + 1;
  write_file(dir / "cut.txt", whole.substr(0, end));
  const RunResult result = run_cavmap(dir.path(), "cut.txt\n-1\n0\n");
  EXPECT_EQ(result.status, 0);
  // 6601 - 985 = 5616 nodes are missing. The warning has to stand between the end of reading and
  // the offset question, so that it is seen before the last answer is given.
  EXPECT_NE(
      result.out.find("  \n Done reading in Superfish/SHY file.\n  \n"
                      " Warning: 5616 nodes are missing from the field table and taken as 0.\n"
                      " Enter dipole offset of field in Y-direction [cm]:\n"),
      std::string::npos);
  EXPECT_EQ(fs::file_size(dir / "cut.txt.bfm"), binary_map_size);
}

TEST(Conversion, BadRecordLeavesExistingMapsAsTheyWere) {
  ScratchDir dir;
  // The first record is good and the second has x.0 in place of a number, so the run fails in the
  // middle of the table and not at its start.
  write_file(dir / "bad.txt", small_table("1 1 1.0 0.0 0.0 2.0 0.5 0 0\nsecond\n"
                                          "1 2 x.0 0.0 1.0 2.0 0.5 0 0\nsecond\n"));
  write_file(dir / "bad.txt.bfm", "old binary map");
  write_file(dir / "bad.txt.asc", "old text map");
  const RunResult result = run_cavmap(dir.path(), "bad.txt\n-1\n0\n");
  // A table that cannot be read ends the run with status 2 and a message on standard output; the
  // failures that print a report on standard error end with status 1.
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "");
  EXPECT_NE(result.out.find("\n Error reading in Superfish/SHY file.\n"), std::string::npos);
  // The message is 38 characters long with its line end, so this makes it the last thing printed.
  EXPECT_EQ(result.out.substr(result.out.size() - 38), " Error reading in Superfish/SHY file.\n");
  EXPECT_EQ(file_contents(dir / "bad.txt.bfm"), "old binary map");
  EXPECT_EQ(file_contents(dir / "bad.txt.asc"), "old text map");
}

TEST(Conversion, MissingScratchDirectoryIsAFatalFailure) {
  ScratchDir dir;
  write_file(dir / "cav.txt", small_table(records_of_small_table()));
  // The folder does not exist, so the open itself fails. The report shows the name with its X
  // places unfilled, since no file was made to fill them, and quotes the format of an earlier
  // transfer, because an open records none.
  const RunResult result =
      run_cavmap(dir.path(), "cav.txt\n-1\n0\n", {"TMPDIR=/nonexistent/cavmap-scratch"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "open: No such file or directory\n"
            "apparent state: unit 60 named /nonexistent/cavmap-scratch/cavmapXXXXXX\n"
            "last format: list io\n"
            "lately writing sequential formatted external IO\n"
            "cavmap: no scratch file can be made in the folder named by TMPDIR (or /tmp): set "
            "TMPDIR to a folder you may write in.\n");
  // The maps were opened before the scratch stream; no map is made where none was.
  EXPECT_EQ(names_in_folder(dir.path()), std::vector<std::string>{"cav.txt"});
}

// A TMPDIR that exists but whose path leaves no room for the scratch file's name within 255
// bytes is used as it stands: the failure report, on every system.
TEST(Conversion, ScratchFolderWithTooLongAPathIsAFatalFailure) {
  ScratchDir dir;
  write_file(dir / "cav.txt", small_table(records_of_small_table()));
  std::string folder = dir.path().string() + "/scratch";
  while (folder.size() < 263) folder += "/" + std::string(40, 'd');
  folder.resize(263);
  if (folder.back() == '/') folder.pop_back();
  fs::create_directories(folder);
  const RunResult result = run_cavmap(dir.path(), "cav.txt\n-1\n0\n", {"TMPDIR=" + folder});
  EXPECT_EQ(result.status, 1);
  const std::string report_start =
      "open: Temporary file name (TMPDIR?) too long\napparent state: unit 60 named ";
  EXPECT_EQ(result.err,
            report_start + folder +
                "/cavmapXXXXXX\n"
                "last format: list io\n"
                "lately writing sequential formatted external IO\n"
                "cavmap: the scratch file's name in the folder named by TMPDIR (or /tmp) would "
                "be longer than 255 bytes: set TMPDIR to a folder with a shorter path.\n");
  EXPECT_TRUE(fs::is_empty(folder));
}

TEST(Conversion, FatalFailureLeavesNoScratchFile) {
  ScratchDir dir;
  ScratchDir scratch;
  // 12.5 holds no upper-case E and is no integer: the conversion on the scratch stream fails.
  write_file(dir / "cav.txt", "    ( 42)         12.5\n");
  // Only two answers are typed, as the run fails in the header before it can ask for the offset.
  // The scratch folder belongs to this test alone, so anything found in it afterwards was left by
  // this run.
  const RunResult result =
      run_cavmap(dir.path(), "cav.txt\n-1\n", {"TMPDIR=" + scratch.path().string()});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err.substr(0, result.err.find('\n')),
            "invalid integer: read unexpected character");
  // Only the start of the name is compared, because its end differs from run to run.
  EXPECT_NE(result.err.find("apparent state: unit 60 named " + scratch.path().string() + "/cavmap"),
            std::string::npos);
  EXPECT_TRUE(fs::is_empty(scratch.path()));
}

// A scratch file that takes no more bytes (a full TMPDIR; here the file-size limit, which
// needs no privilege) ends the run with the report and a line about the scratch file, never
// with one that blames a line of the table. The check reads the table the same way.
TEST(Conversion, ScratchFileThatTakesNoMoreIsBlamedNotTheTable) {
  ScratchDir dir;
  ScratchDir scratch;
  // Each header parameter puts 15 bytes on the scratch file: 400 of them reach its limit
  // long before the transcript or the report do.
  std::string table;
  for (int line = 0; line < 400; ++line) table += "    (  7)            1\n";
  write_file(dir / "cav.txt", table + file_contents(sample));
  constexpr rlim_t limit = 4096;
  const std::string words =
      "cavmap: the scratch file cannot be written beyond the file-size limit (ulimit -f; the "
      "table is not at fault): raise the limit and run again.\n";
  const auto limited_run = [&](const std::vector<std::string>& arguments, const char* program) {
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    limited.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &limited);
    // The check does not ignore the limit's signal itself: ignored here, its write fails as
    // on a full disk.
    const sighandler_t previous = signal(SIGXFSZ, SIG_IGN);
    CavmapProcess process(dir.path(), {"TMPDIR=" + scratch.path().string()}, false, false,
                          arguments, std::nullopt, program);
    signal(SIGXFSZ, previous);
    setrlimit(RLIMIT_FSIZE, &saved);
    return process.wait();
  };

  const RunResult run = limited_run({"cav.txt", "--side", "-1"}, CAVMAP_BINARY);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "write: File too large");
  EXPECT_NE(run.err.find("apparent state: unit 60 named " + scratch.path().string() + "/cavmap"),
            std::string::npos);
  EXPECT_EQ(run.err.substr(run.err.rfind('\n', run.err.size() - 2) + 1), words);
  EXPECT_EQ(run.err.find("line "), std::string::npos) << run.err;
  EXPECT_EQ(names_in_folder(dir.path()), std::vector<std::string>{"cav.txt"});
  EXPECT_TRUE(fs::is_empty(scratch.path()));

  // The check of the same table's map, its table named by the record: the same words, and
  // no advice to name another table.
  ASSERT_EQ(run_cavmap_with(dir.path(), {"cav.txt", "--side", "-1", "--no-asc"}).status, 0);
  const RunResult check = limited_run({"cav.txt.bfm"}, CAVMAP_CHECK_BINARY);
  EXPECT_EQ(check.status, 2);
  EXPECT_EQ(check.err, "cavmap-check: cav.txt: " + words.substr(std::string("cavmap: ").size()));
}

TEST(Conversion, FailedMapWriteIsReportedNeverASuccess) {
  ScratchDir dir;
  fs::copy_file(sample, dir / "tm011.txt");
  // /dev/full can be opened, but every write to it fails with "No space left on device", so a full
  // disk is met without filling one.
  fs::create_symlink("/dev/full", dir / "tm011.txt.asc");
  const RunResult result = run_cavmap(dir.path(), "tm011.txt\n-1\n0\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "write: No space left on device\n"
            "apparent state: unit 45 named tm011.txt.asc\n"
            "last format: (6(1X,F13.7))\n"
            "lately writing sequential formatted external IO\n"
            "cavmap: the disk is full: the new maps were not written and old maps of the same "
            "names are unchanged. Free some space and run again.\n");
  // The success message must not have gone out before the failure was known.
  EXPECT_EQ(result.out.find("conversion complete"), std::string::npos);
}

TEST(Conversion, MapThatFailsAtItsLastRecordsIsNeverReportedComplete) {
  ScratchDir dir;
  fs::copy_file(sample, dir / "tm011.txt");
  // The text map may not reach its full size: only its last block of records fails.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit limited = saved;
  // One line of the text map is 85 bytes, so the limit leaves room for all but the last line. The
  // binary map is far smaller and stays under it. Only the soft limit is lowered, because an
  // ordinary process cannot raise a hard limit again.
  limited.rlim_cur = text_map_size - 85;
  setrlimit(RLIMIT_FSIZE, &limited);
  // The process inherits the limit in force when it starts. The limit is put back straight after,
  // so that this test program can write freely again.
  CavmapProcess process(dir.path());
  setrlimit(RLIMIT_FSIZE, &saved);
  process.type("tm011.txt\n-1\n0\n");
  const RunResult result = process.wait();
  EXPECT_EQ(result.status, 1);
  // Passing the limit also raises SIGXFSZ, which ends a process by default. This message can
  // appear only if the run outlives the signal and sees the write fail.
  EXPECT_EQ(result.err.substr(0, result.err.find('\n')), "write: File too large");
  EXPECT_EQ(result.out.find("conversion complete"), std::string::npos);
  // The binary map was written in full, but takes its name only with the text map.
  EXPECT_EQ(names_in_folder(dir.path()), std::vector<std::string>{"tm011.txt"});
}

TEST(Conversion, ConsoleOutputWithoutAReaderIsAFatalFailure) {
  ScratchDir dir;
  fs::copy_file(sample, dir / "tm011.txt");
  // The third argument leaves interrupts as they are; only the output is broken. A write to a pipe
  // without a reader raises SIGPIPE, which would end the run silently unless it is held off, so
  // the report shows that the write error itself was seen.
  CavmapProcess process(dir.path(), {}, false, /*broken_output=*/true);
  process.type("tm011.txt\n-1\n0\n");
  const RunResult result = process.wait();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err.substr(0, result.err.find('\n')), "write: Broken pipe");
  EXPECT_NE(result.err.find("apparent state: unit 6 (unnamed)\n"), std::string::npos);
}

}  // namespace
}  // namespace cavmap::testing
