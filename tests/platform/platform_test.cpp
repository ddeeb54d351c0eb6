#include "platform/platform.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace cavmap {
namespace {

namespace fs = std::filesystem;

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/cavmap-platform-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const char* name) const { return (dir_ / name).string(); }
  static std::string contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static mode_t mode_of(const std::string& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0);
    return info.st_mode & 07777;
  }

  fs::path dir_;
};

TEST(PlatformFolderOf, KeepsTheFolderWithItsLastSeparator) {
  EXPECT_EQ(platform::folder_of("cav.txt"), "");
  EXPECT_EQ(platform::folder_of("my cells/cav.txt"), "my cells/");
  EXPECT_EQ(platform::folder_of("/cav.txt"), "/");
  EXPECT_EQ(platform::folder_of("a/../b/cav"), "a/../b/");
}

// A unique file gets the permissions of any new file there; copying a model's bits and
// renaming it over the model is the whole replacement of a map.
TEST_F(PlatformTest, UniqueFileReplacesAnotherWithItsPermissions) {
  const mode_t old_mask = umask(022);
  const std::string map = path("cav.bfm");
  std::ofstream(map) << "old map";
  ASSERT_EQ(chmod(map.c_str(), 0640), 0);

  std::string first;
  std::string second;
  const platform::Opened opened = platform::create_unique(dir_.string(), ".cav.bfm.", first);
  const platform::Opened other = platform::create_unique(dir_.string(), ".cav.bfm.", second);
  umask(old_mask);
  ASSERT_TRUE(opened.file.is_open());
  ASSERT_TRUE(other.file.is_open());
  EXPECT_TRUE(opened.regular);
  EXPECT_NE(first, second);
  EXPECT_EQ(platform::folder_of(first), dir_.string() + "/");
  EXPECT_EQ(fs::path(first).filename().string().rfind(".cav.bfm.", 0), 0u);
  EXPECT_EQ(mode_of(first), 0644u);

  EXPECT_EQ(platform::write(opened.file, "new map", 7), 7);
  EXPECT_TRUE(platform::copy_permissions(opened.file, map));
  // Renamed while open: it stays in use under its new name until it is closed.
  EXPECT_TRUE(platform::replace(opened.file, first, map));
  EXPECT_TRUE(platform::in_use_is_seen(opened.file, map));
  platform::close(opened.file);
  EXPECT_EQ(contents(map), "new map");
  EXPECT_EQ(mode_of(map), 0640u);
  EXPECT_FALSE(fs::exists(first));

  platform::close(other.file);
  EXPECT_TRUE(platform::remove(second.c_str()));
  EXPECT_FALSE(fs::exists(second));
  EXPECT_FALSE(platform::remove(second.c_str()));
}

// A unique file is in use while it is open: it is listed among the names of its prefix, but
// only removed as a leftover once it is closed. Only regular files are removed.
TEST_F(PlatformTest, UniqueFileIsRemovedAsALeftoverOnlyOnceClosed) {
  std::string name;
  const platform::Opened opened = platform::create_unique(dir_.string(), ".cav.bfm.", name);
  ASSERT_TRUE(opened.file.is_open());
  std::ofstream(path(".cav.bfm.other")) << "left by a killed run";
  ASSERT_EQ(mkfifo(path(".cav.bfm.fifo").c_str(), 0600), 0);
  std::vector<std::string> listed = platform::names_beginning(dir_.string(), ".cav.bfm.");
  std::sort(listed.begin(), listed.end());
  std::vector<std::string> expected = {name, path(".cav.bfm.fifo"), path(".cav.bfm.other")};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);

  EXPECT_TRUE(platform::in_use_is_seen(opened.file, name));
  EXPECT_FALSE(platform::remove_unused(name));
  EXPECT_TRUE(fs::exists(name));
  EXPECT_TRUE(platform::remove_unused(path(".cav.bfm.other")));
  EXPECT_FALSE(platform::remove_unused(path(".cav.bfm.fifo")));
  EXPECT_TRUE(fs::exists(path(".cav.bfm.fifo")));
  platform::close(opened.file);
  EXPECT_TRUE(platform::remove_unused(name));
  EXPECT_EQ(platform::names_beginning(dir_.string(), ".cav.bfm.o"), std::vector<std::string>{});

  // A discarded file is gone, and its lock with it.
  const platform::Opened dropped = platform::create_unique(dir_.string(), ".cav.asc.", name);
  platform::discard(dropped.file, name.c_str());
  EXPECT_FALSE(fs::exists(name));
}

// Another file of the same name is not the file in use.
TEST_F(PlatformTest, InUseIsSeenOnlyForTheFileItself) {
  std::string name;
  const platform::Opened opened = platform::create_unique(dir_.string(), ".cav.bfm.", name);
  ASSERT_TRUE(opened.file.is_open());
  std::ofstream(path("other")) << "x";
  EXPECT_FALSE(platform::in_use_is_seen(opened.file, path("other")));
  EXPECT_FALSE(platform::in_use_is_seen(opened.file, path("missing")));
  platform::close(opened.file);
}

TEST_F(PlatformTest, NothingIsCreatedInAMissingFolder) {
  const std::string missing = path("missing");
  EXPECT_FALSE(platform::can_create_in(missing));
  EXPECT_TRUE(platform::can_create_in(dir_.string()));
  std::string name;
  EXPECT_FALSE(platform::create_unique(missing, "x", name).file.is_open());
  EXPECT_FALSE(platform::last_error_text().empty());
  EXPECT_FALSE(platform::copy_permissions(platform::File{}, path("no model")));
  EXPECT_FALSE(platform::replace(platform::File{}, path("no such"), path("target")));
}

// On POSIX the shell expands patterns before the program starts: an argument that still
// holds `*` or `?` names a file of that very name, even where the pattern would match.
TEST_F(PlatformTest, ArgumentsStandForThemselves) {
  std::ofstream(path("a.bfm")) << "map";
  std::ofstream(path("*.bfm")) << "a file named by a star";
  for (const std::string& argument : {path("*.bfm"), path("?.bfm"), path("a.bfm"), path("none*")}) {
    EXPECT_EQ(platform::expand_wildcards(argument), std::vector<std::string>{argument});
  }
}

}  // namespace
}  // namespace cavmap
