#include "runtime/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "e2e/run_cavmap.h"

namespace cavmap {
namespace {

namespace fs = std::filesystem;
using testing::file_contents;
using testing::ScratchDir;
using testing::write_file;

int entries(const ScratchDir& dir) {
  return static_cast<int>(
      std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()));
}

// A longer old file is replaced by the new bytes alone, keeps its permissions, and no new
// file is left beside it; so is a name long enough that the new file's must be shortened.
TEST(WholeFile, OldFileIsReplacedWholeAndKeepsItsPermissions) {
  const ScratchDir dir;
  for (const std::string& name : {std::string("scan.csv"), std::string(230, 'n') + ".csv"}) {
    write_file(dir / name, "an old and longer file");
    chmod((dir / name).c_str(), 0604);
    const WholeFileWrite written = replace_file_whole(dir / name, "new");
    EXPECT_TRUE(written) << written.reason;
    EXPECT_EQ(file_contents(dir / name), "new");
    EXPECT_EQ(fs::status(dir / name).permissions(), static_cast<fs::perms>(0604));
    EXPECT_EQ(entries(dir), 1);
    fs::remove(dir / name);
  }
  EXPECT_TRUE(replace_file_whole(dir / "made.csv", "first"));
  EXPECT_EQ(file_contents(dir / "made.csv"), "first");
}

// What cannot be replaced says why and leaves the folder as it was; a device is written
// where the name points.
TEST(WholeFile, FolderMissingFolderAndDeviceAreToldApart) {
  const ScratchDir dir;
  fs::create_directory(dir / "a folder.csv");
  EXPECT_EQ(replace_file_whole(dir / "a folder.csv", "x").outcome,
            WholeFileWrite::Outcome::folder);
  const WholeFileWrite missing = replace_file_whole(dir / "no such folder/scan.csv", "x");
  EXPECT_EQ(missing.outcome, WholeFileWrite::Outcome::failed);
  EXPECT_EQ(missing.reason, "No such file or directory");
  EXPECT_EQ(entries(dir), 1);
  EXPECT_TRUE(replace_file_whole("/dev/null", "x"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

}  // namespace
}  // namespace cavmap
