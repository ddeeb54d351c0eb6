#include "runtime/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace cavmap {
namespace {

namespace fs = std::filesystem;

class WholeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/cavmap-whole-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  static std::string contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  int entries() const {
    return static_cast<int>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }

  fs::path dir_;
};

// A longer old file is replaced by the new bytes alone, keeps its permissions, and no new
// file is left beside it; so is a name long enough that the new file's must be shortened.
TEST_F(WholeFileTest, OldFileIsReplacedWholeAndKeepsItsPermissions) {
  for (const std::string& name : {std::string("scan.csv"), std::string(230, 'n') + ".csv"}) {
    std::ofstream(path(name), std::ios::binary) << "an old and longer file";
    chmod(path(name).c_str(), 0604);
    const WholeFileWrite written = replace_file_whole(path(name), "new");
    EXPECT_TRUE(written) << written.reason;
    EXPECT_EQ(contents(path(name)), "new");
    EXPECT_EQ(fs::status(path(name)).permissions(), static_cast<fs::perms>(0604));
    EXPECT_EQ(entries(), 1);
    fs::remove(path(name));
  }
  EXPECT_TRUE(replace_file_whole(path("made.csv"), "first"));
  EXPECT_EQ(contents(path("made.csv")), "first");
}

// What cannot be replaced says why and leaves the folder as it was; a device is written
// where the name points.
TEST_F(WholeFileTest, FolderMissingFolderAndDeviceAreToldApart) {
  fs::create_directory(path("a folder.csv"));
  EXPECT_EQ(replace_file_whole(path("a folder.csv"), "x").outcome, WholeFileWrite::Outcome::folder);
  const WholeFileWrite missing = replace_file_whole(path("no such folder/scan.csv"), "x");
  EXPECT_EQ(missing.outcome, WholeFileWrite::Outcome::failed);
  EXPECT_EQ(missing.reason, "No such file or directory");
  EXPECT_EQ(entries(), 1);
  EXPECT_TRUE(replace_file_whole("/dev/null", "x"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

}  // namespace
}  // namespace cavmap
