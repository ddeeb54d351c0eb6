#include "runtime/stream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "runtime/fatal_failure.h"
#include "temp_stream.h"

namespace cavmap {
namespace {

namespace fs = std::filesystem;

class StreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/cavmap-stream-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    chmod(pattern, 0777);  // an ordinary user's checks below work in it too
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const char* name) const { return (dir_ / name).string(); }
  static void put_file(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
  }
  static std::string contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static std::string read_all(Stream& stream) {
    std::string text;
    for (int c = stream.get(); c != Stream::end_of_stream; c = stream.get()) {
      text += static_cast<char>(c);
    }
    return text;
  }

  fs::path dir_;
};

// The bound on a line's length, against a model of it: over files of random lines, some of
// them beyond the bound, read byte by byte and in the runs of buffered() through a buffer of
// a few bytes (so that lines cross many refills), the stream hands out every byte of the
// file up to the first line longer than the bound, and that line's first `longest` bytes,
// and then throws with the line's start. A seek back starts a line again.
TEST(StreamLineBound, HandsOutEveryByteUpToTheFirstByteBeyondTheBound) {
  constexpr std::int64_t longest = 40;
  std::mt19937 random(7);
  for (int trial = 0; trial < 400; ++trial) {
    std::string file;
    const int lines = 1 + static_cast<int>(random() % 6);
    for (int line = 0; line < lines; ++line) {
      const std::size_t length = random() % 46;  // beyond the bound now and then
      for (std::size_t n = 0; n < length; ++n) file += static_cast<char>('a' + random() % 3);
      if (line + 1 < lines || random() % 2 == 0) file += random() % 4 == 0 ? "\r\n" : "\n";
    }
    // The model: the bytes up to the first line that runs beyond the bound.
    std::optional<std::int64_t> overlong_start;
    std::size_t handed_out = file.size();
    for (std::size_t start = 0; start < file.size();) {
      const std::size_t end = std::min(file.find('\n', start), file.size());
      if (end - start > static_cast<std::size_t>(longest)) {
        overlong_start = static_cast<std::int64_t>(start);
        handed_out = start + longest;
        break;
      }
      start = end + 1;
    }
    TempFileStream temp(file, 1 + random() % 7);
    Stream& stream = temp.stream();
    stream.bound_lines(longest);
    std::string read;
    const bool in_runs = trial % 2 == 1;
    try {
      while (stream.peek() != Stream::end_of_stream) {
        const std::string_view bytes = stream.buffered();
        if (in_runs && !bytes.empty()) {
          read.append(bytes);
          stream.skip(bytes.size());
        } else {
          read.push_back(static_cast<char>(stream.get()));
        }
      }
      EXPECT_FALSE(overlong_start) << "trial " << trial;
    } catch (const OverlongLine& overlong) {
      ASSERT_TRUE(overlong_start) << "trial " << trial;
      EXPECT_EQ(overlong.line_start(), *overlong_start) << "trial " << trial;
      EXPECT_EQ(overlong.longest(), longest);
    }
    EXPECT_EQ(read, file.substr(0, handed_out)) << "trial " << trial;
    // Back to the start: read again, the same bytes; without the bound, the whole file.
    stream.seek(0);
    std::string again;
    try {
      while (stream.peek() != Stream::end_of_stream) {
        again.push_back(static_cast<char>(stream.get()));
      }
    } catch (const OverlongLine&) {
    }
    EXPECT_EQ(again, read) << "trial " << trial;
    stream.bound_lines(0);
    stream.seek(0);
    std::string whole;
    while (stream.peek() != Stream::end_of_stream) whole.push_back(static_cast<char>(stream.get()));
    EXPECT_EQ(whole, file) << "trial " << trial;
  }
}

TEST(FileName, TrailingBlanksAreNotPartOfTheName) {
  EXPECT_EQ(file_name_of("cav.txt         "), "cav.txt");
  EXPECT_EQ(file_name_of(" cav            "), " cav");
  EXPECT_EQ(file_name_of("my cav          "), "my cav");
  EXPECT_EQ(file_name_of("                "), "");
}

TEST_F(StreamTest, ExistingFileOpenFailsWithoutCreatingAnything) {
  Stream stream(40, 64);
  EXPECT_FALSE(stream.open_existing(""));
  EXPECT_FALSE(stream.open_existing(path("missing")));
  EXPECT_FALSE(fs::exists(path("missing")));
  EXPECT_FALSE(stream.open_existing(dir_.string()));  // a directory holds no field table
}

// Runs `check` with the rights of an ordinary user, since root may read and write every
// file: as root, in a child process that gives its rights up. Empty when that is impossible.
std::optional<bool> as_ordinary_user(const std::function<bool()>& check) {
  if (geteuid() != 0) return check();
  const pid_t child = fork();
  if (child == 0) {
    constexpr id_t nobody = 65534;
    if (setgid(nobody) != 0 || setuid(nobody) != 0) _exit(77);
    bool passed = false;
    try {
      passed = check();
    } catch (...) {
    }
    _exit(passed ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 77) return std::nullopt;
  return WEXITSTATUS(status) == 0;
}

TEST_F(StreamTest, WriteOnlyFileIsNotTouchedByTheExistingFileOpen) {
  put_file(path("secret"), "x");
  chmod(path("secret").c_str(), 0222);
  const std::optional<bool> refused = as_ordinary_user([&] {
    Stream stream(40, 64);
    return !stream.open_existing(path("secret"));
  });
  if (!refused) GTEST_SKIP() << "cannot run as an ordinary user";
  EXPECT_TRUE(*refused);
  EXPECT_EQ(contents(path("secret")), "x");
}

TEST_F(StreamTest, LongerMapIsReplacedWholeOnlyWhenPutInPlace) {
  put_file(path("cav.bfm"), std::string(1000, 'o'));
  chmod(path("cav.bfm").c_str(), 0640);
  Stream map(41, 16);  // a small buffer, so the bytes cross several flushes
  map.open_output(path("cav.bfm"));
  map.write("new bytes that overflow the buffer");
  map.complete();
  EXPECT_EQ(contents(path("cav.bfm")), std::string(1000, 'o'));
  map.put_in_place();
  EXPECT_EQ(contents(path("cav.bfm")), "new bytes that overflow the buffer");
  EXPECT_EQ(fs::status(path("cav.bfm")).permissions(), static_cast<fs::perms>(0640));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// The record of the maps: its old file goes before the maps take their names, the new one
// takes its name after them. Without an old file there is nothing to remove; a device in
// its place is written to and never removed.
TEST_F(StreamTest, OldFileIsRemovedAheadOfPutInPlace) {
  put_file(path("cav.bfm.json"), "old record");
  Stream record(46, 16);
  record.open_output(path("cav.bfm.json"));
  record.write("new record");
  record.complete();
  record.remove_old();
  EXPECT_FALSE(fs::exists(path("cav.bfm.json")));
  record.put_in_place();
  EXPECT_EQ(contents(path("cav.bfm.json")), "new record");

  Stream first(46, 16);
  first.open_output(path("new.bfm.json"));
  first.write("first record");
  first.complete();
  first.remove_old();
  first.put_in_place();
  EXPECT_EQ(contents(path("new.bfm.json")), "first record");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);

  fs::create_symlink("/dev/null", path("null.bfm.json"));
  Stream in_place(46, 16);
  in_place.open_output(path("null.bfm.json"));
  in_place.write("record");
  in_place.complete();
  in_place.remove_old();
  in_place.put_in_place();
  EXPECT_TRUE(fs::is_symlink(path("null.bfm.json")));
}

TEST_F(StreamTest, NewMapGetsThePermissionsOfANewFile) {
  const mode_t mask = umask(027);
  Stream map(41, 16);
  map.open_output(path("new.bfm"));
  map.write("x");
  map.complete();
  map.put_in_place();
  umask(mask);
  EXPECT_EQ(fs::status(path("new.bfm")).permissions(), static_cast<fs::perms>(0640));
}

TEST_F(StreamTest, MapClosedBeforeItIsPutInPlaceIsDropped) {
  put_file(path("cav.asc"), "old map");
  Stream map(45, 16);
  map.open_output(path("cav.asc"));
  map.write(std::string(100, 'n'));
  map.close();
  EXPECT_EQ(contents(path("cav.asc")), "old map");

  Stream fresh(45, 16);
  fresh.open_output(path("new.asc"));
  fresh.write("n");
  fresh.complete();  // complete, but never put in place
  fresh.close();
  // Nothing but the old map: no new map, no file left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// A map that takes its name removes the new files of the same map that killed runs left,
// but not those of a conversion still running, nor files of any other form or map.
TEST_F(StreamTest, MapPutInPlaceRemovesOnlyTheLeftoversOfKilledRuns) {
  const std::vector<std::string> leftovers = {".cav.bfm.cavmap-abc123", ".cav.bfm.cavmap-XYZ789"};
  const std::vector<std::string> others = {".cav.bfm.cavmap-abc12", ".cav.bfm.cavmap-ab-123",
                                           ".cav.bfm.cavmap-abc1234", ".cav.asc.cavmap-abc123",
                                           "cav.bfm.cavmap-abc123"};
  for (const std::string& name : leftovers) put_file(path(name.c_str()), "killed");
  for (const std::string& name : others) put_file(path(name.c_str()), "kept");
  Stream running(41, 16);
  running.open_output(path("cav.bfm"));
  Stream map(41, 16);
  map.open_output(path("cav.bfm"));
  map.write("first");
  map.complete();
  map.put_in_place();
  for (const std::string& name : leftovers) EXPECT_FALSE(fs::exists(path(name.c_str()))) << name;
  for (const std::string& name : others) EXPECT_EQ(contents(path(name.c_str())), "kept") << name;

  running.write("second");
  running.complete();
  running.put_in_place();
  EXPECT_EQ(contents(path("cav.bfm")), "second");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()),
            static_cast<std::ptrdiff_t>(others.size() + 1));
}

TEST_F(StreamTest, NewFileIsHiddenAndNeverNamedLikeAMap) {
  Stream map(41, 16);
  map.open_output(path("cav.bfm"));
  for (const auto& entry : fs::directory_iterator(dir_)) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(name.front(), '.') << name;
    EXPECT_NE(name.substr(name.size() - 4), ".bfm") << name;
    EXPECT_NE(name.substr(name.size() - 4), ".asc") << name;
  }
  map.close();
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(StreamTest, MapThatMayOnlyBeReadFailsAtTheFirstWrite) {
  put_file(path("locked.bfm"), "kept");
  chmod(path("locked.bfm").c_str(), 0444);
  const std::optional<bool> failed_as_told = as_ordinary_user([&] {
    Stream map(41, 16);
    map.open_output(path("locked.bfm"));  // the open itself succeeds
    try {
      map.write("x");
    } catch (const FatalFailure& failure) {
      map.close();
      return failure.word() == "write start" && failure.reason() == "can't write file" &&
             failure.unit() == 41;
    }
    return false;
  });
  if (!failed_as_told) GTEST_SKIP() << "cannot run as an ordinary user";
  EXPECT_TRUE(*failed_as_told);
  EXPECT_EQ(contents(path("locked.bfm")), "kept");
}

TEST_F(StreamTest, OldMapInAFolderWhereNoFileCanBeMadeFailsAtTheOpen) {
  fs::create_directory(dir_ / "shut");
  put_file(path("shut/cav.bfm"), "old");
  chmod(path("shut/cav.bfm").c_str(), 0666);
  chmod(path("shut").c_str(), 0555);
  const std::optional<bool> failed_as_told = as_ordinary_user([&] {
    Stream map(41, 16);
    try {
      map.open_output(path("shut/cav.bfm"));
    } catch (const FatalFailure& failure) {
      return failure.word() == "open" && failure.reason() == "Permission denied" &&
             failure.cause() == platform::Failure::not_permitted;
    }
    return false;
  });
  if (!failed_as_told) GTEST_SKIP() << "cannot run as an ordinary user";
  EXPECT_TRUE(*failed_as_told);
  EXPECT_EQ(contents(path("shut/cav.bfm")), "old");
}

TEST_F(StreamTest, FolderInTheMapsPlaceFailsAtTheOpen) {
  fs::create_directory(dir_ / "cav.bfm");
  Stream map(41, 16);
  try {
    map.open_output(path("cav.bfm"));
    FAIL() << "the open went through";
  } catch (const FatalFailure& failure) {
    EXPECT_EQ(failure.word(), "open");
    EXPECT_EQ(failure.reason(), "Is a directory");
  }
}

TEST_F(StreamTest, MapThatCannotBeCreatedFailsAtTheOpen) {
  Stream map(41, 16);
  try {
    map.open_output(path("no/such/dir/cav.bfm"));
    FAIL() << "the open went through";
  } catch (const FatalFailure& failure) {
    EXPECT_EQ(failure.word(), "open");
    EXPECT_EQ(failure.reason(), "No such file or directory");
    EXPECT_EQ(map.name(), path("no/such/dir/cav.bfm"));
  }
}

TEST_F(StreamTest, FailedWriteIsReportedNotLost) {
  fs::create_symlink("/dev/full", path("full.bfm"));
  Stream map(41, 16);
  map.open_output(path("full.bfm"));
  try {
    map.write(std::string(100, 'x'));
    map.close();
    FAIL() << "a lost write was not reported";
  } catch (const FatalFailure& failure) {
    EXPECT_EQ(failure.word(), "write");
    EXPECT_EQ(failure.reason(), "No space left on device");
  }
  EXPECT_NO_THROW(map.close());  // nothing is retried, and a device is never cut
}

TEST_F(StreamTest, ScratchFileLeavesNothingBehind) {
  Stream scratch(60, 64);
  scratch.open_scratch(dir_.string());
  EXPECT_EQ(scratch.name().rfind(dir_.string() + "/cavmap", 0), 0u);
  EXPECT_TRUE(fs::is_empty(dir_));
  scratch.write("line\n");
  scratch.backspace();
  EXPECT_EQ(read_all(scratch), "line\n");
  scratch.close();
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(StreamTest, ScratchNameOfMoreThan255CharactersIsRefused) {
  Stream scratch(60, 64);
  try {
    scratch.open_scratch("/tmp/" + std::string(250, 'd'));
    FAIL();
  } catch (const FatalFailure& failure) {
    EXPECT_EQ(failure.word(), "open");
    EXPECT_EQ(failure.reason(), "Temporary file name (TMPDIR?) too long");
  }
}

TEST_F(StreamTest, BackspaceMovesToTheStartOfTheLineLastRead) {
  put_file(path("lines"), "first\nsecond\n");
  Stream stream(40, 4);
  ASSERT_TRUE(stream.open_existing(path("lines")));
  stream.backspace();  // at the start of the file: no effect
  EXPECT_EQ(stream.position(), 0);
  EXPECT_EQ(read_all(stream), "first\nsecond\n");
  stream.set_end_flag();
  stream.backspace();  // only clears the end flag
  EXPECT_FALSE(stream.end_flag());
  EXPECT_EQ(stream.position(), 13);
  stream.backspace();
  EXPECT_EQ(read_all(stream), "second\n");
  stream.backspace();
  stream.backspace();
  stream.backspace();  // never beyond the start
  EXPECT_EQ(read_all(stream), "first\nsecond\n");
}

TEST_F(StreamTest, BackspaceAfterAnUnterminatedLastLineFails) {
  put_file(path("lines"), "first\nlast");
  Stream stream(40, 64);
  ASSERT_TRUE(stream.open_existing(path("lines")));
  read_all(stream);
  try {
    stream.backspace();
    FAIL();
  } catch (const FatalFailure& failure) {
    EXPECT_EQ(failure.word(), "backspace");
    EXPECT_EQ(failure.reason(), "end of file");
  }
}

TEST_F(StreamTest, BackspaceAfterAWriteCutsTheFileThere) {
  Stream scratch(60, 64);
  scratch.open_scratch(dir_.string());
  scratch.write(" 42\n");
  scratch.backspace();
  EXPECT_EQ(read_all(scratch), " 42\n");
  scratch.write("1.5E+01\n");
  scratch.backspace();
  EXPECT_EQ(read_all(scratch), "1.5E+01\n");
  EXPECT_EQ(scratch.position(), 12);
}

TEST_F(StreamTest, PipeCannotBeRepositioned) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(write(ends[1], "a\n", 2), 2);
  close(ends[1]);
  Stream stream(40, 64);
  ASSERT_TRUE(stream.open_existing("/dev/fd/" + std::to_string(ends[0])));
  close(ends[0]);
  EXPECT_EQ(stream.get(), 'a');
  try {
    stream.backspace();
    FAIL();
  } catch (const FatalFailure& failure) {
    EXPECT_EQ(failure.reason(), "can't backspace file");
  }
  EXPECT_THROW(stream.seek(0), FatalFailure);
}

TEST_F(StreamTest, SeekReturnsToARememberedPosition) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "record " + std::to_string(i) + "\n";
  put_file(path("table"), text);
  Stream stream(40, 64);
  ASSERT_TRUE(stream.open_existing(path("table")));
  for (int i = 0; i < 7; ++i) stream.get();
  const std::int64_t mark = stream.position();
  read_all(stream);
  stream.set_end_flag();
  stream.seek(mark);
  EXPECT_FALSE(stream.end_flag());
  EXPECT_EQ(read_all(stream), text.substr(7));
}

}  // namespace
}  // namespace cavmap
