// A run without the text map (--no-asc): the very binary map of a run with it, a final
// report that says no text map was written, and an old text map, which no longer matches
// the new binary map, removed when the new map takes its place.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "e2e/json_value.h"
#include "e2e/run_cavmap.h"

namespace cavmap::testing {
namespace {

const fs::path sample = fs::path(CAVMAP_SAMPLES_DIR) / "tm011.txt";
const std::vector<std::string> without_text_map = {"tm011.txt", "--side", "-1", "--no-asc"};

std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The final report of a run with the text map, as a run without it writes it: its own
// text-map line, and the advice without the sentences about the text map.
std::string report_without_text_map(const std::string& transcript,
                                    const std::string& text_map_line) {
  const std::string with_text_map =
      replaced(transcript, " >>> ASCII output file :  tm011.txt.asc       \n", text_map_line);
  return replaced(with_text_map,
                  " extension. The ASCII version of the file should be \n"
                  " used for verifying the interpolation only, and then \n"
                  " deleted. (It requires 13.6 MB of storage) \n",
                  " extension. \n");
}

TEST(NoTextMap, GivesTheSameBinaryMapAloneAndRemovesAnOldTextMap) {
  ScratchDir both;
  fs::copy_file(sample, both / "tm011.txt");
  const RunResult with_text_map = run_cavmap_with(both.path(), {"tm011.txt", "--side", "-1"});
  ASSERT_EQ(with_text_map.status, 0);

  ScratchDir dir;
  fs::copy_file(sample, dir / "tm011.txt");
  write_file(dir / "tm011.txt.bfm", "old binary map");
  write_file(dir / "tm011.txt.asc", "old text map");
  const RunResult first = run_cavmap_with(dir.path(), without_text_map);
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.err, "");
  EXPECT_TRUE(file_contents(dir / "tm011.txt.bfm") == file_contents(both / "tm011.txt.bfm"));
  EXPECT_EQ(names_in(dir.path()),
            (std::set<std::string>{"tm011.txt", "tm011.txt.bfm", "tm011.txt.bfm.json"}));
  // The record is that of the run with the text map, but names no text map.
  const std::string record = file_contents(dir / "tm011.txt.bfm.json");
  EXPECT_EQ(record, replaced(file_contents(both / "tm011.txt.bfm.json"),
                             "\"text\": \"tm011.txt.asc\"", "\"text\": null"));
  const std::optional<JsonValue> parsed = read_json(record);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_TRUE((*parsed)["maps"]["text"].is_null());
  EXPECT_EQ((*parsed)["maps"]["binary"].text, "tm011.txt.bfm");
  EXPECT_EQ(first.out,
            report_without_text_map(with_text_map.out,
                                    " >>> ASCII output file :  not written (--no-asc); the old "
                                    "tm011.txt.asc was removed\n"));

  const RunResult again = run_cavmap_with(dir.path(), without_text_map);
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out,
            report_without_text_map(with_text_map.out,
                                    " >>> ASCII output file :  not written (--no-asc)\n"));
  EXPECT_TRUE(file_contents(dir / "tm011.txt.bfm") == file_contents(both / "tm011.txt.bfm"));
}

// A text map that the user may only read is kept, as a map that may only be read is never
// replaced; the report says it does not match.
TEST(NoTextMap, OldTextMapThatMayOnlyBeReadIsKeptAndToldOf) {
  ScratchDir dir;
  chmod(dir.path().c_str(), 0777);
  fs::copy_file(sample, dir / "tm011.txt");
  write_file(dir / "tm011.txt.asc", "old text map");
  chmod((dir / "tm011.txt.asc").c_str(), 0444);
  const std::optional<RunResult> result = run_cavmap_as_ordinary_user(dir.path(), without_text_map);
  if (!result) GTEST_SKIP() << "cannot run as an ordinary user";
  EXPECT_EQ(result->status, 0);
  EXPECT_NE(result->out.find(" >>> ASCII output file :  not written (--no-asc); the old "
                             "tm011.txt.asc was left as it was (it may only be read) and does "
                             "not match the new binary map\n"),
            std::string::npos)
      << result->out;
  EXPECT_EQ(file_contents(dir / "tm011.txt.asc"), "old text map");
  EXPECT_EQ(file_contents(dir / "tm011.txt.bfm").size(), 4818528u);
}

}  // namespace
}  // namespace cavmap::testing
