// Table names that are not UTF-8 (a Latin-1 name from a Windows share, a lone continuation
// byte): the conversion's transcript keeps their bytes, the record keeps them as JSON's
// surrogate escapes, the check finds the table the record names, and every text the check
// writes stays valid UTF-8: its JSON with the same escapes, its reports, summary, CSV and
// standard error with each such byte shown as \xE9.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/json_value.h"
#include "e2e/run_cavmap.h"
#include "json/utf8_text.h"

namespace cavmap::testing {
namespace {

struct NameCase {
  const char* story;
  std::string name;     // the table's name, its bytes as on the disk
  std::string escaped;  // as the JSON texts quote it, without the quotes
  std::string shown;    // as the check's texts show it
};

const NameCase name_cases[] = {
    {"Latin-1", "caf\xe9.txt", "caf\\udce9.txt", "caf\\xE9.txt"},
    {"a lone continuation byte", "cell\x80 1.txt", "cell\\udc80 1.txt", "cell\\x80 1.txt"},
};

TEST(TableNames, ANameThatIsNotUtf8RoundTripsThroughTheRecord) {
  for (const NameCase& c : name_cases) {
    SCOPED_TRACE(c.story);
    ScratchDir dir;
    fs::copy_file(fs::path(CAVMAP_SAMPLES_DIR) / "tm011.txt", dir / c.name);
    const RunResult conversion = run_cavmap_with(dir.path(), {c.name, "--side", "-1"});
    ASSERT_EQ(conversion.status, 0) << conversion.err;
    // The transcript names the table by its own bytes.
    EXPECT_NE(conversion.out.find("\n Input file:  " + c.name), std::string::npos);

    const std::string record_text = file_contents(dir / (c.name + ".bfm.json"));
    EXPECT_TRUE(is_utf8(record_text));
    EXPECT_NE(record_text.find("\"name\": \"" + c.escaped + "\""), std::string::npos);
    EXPECT_NE(record_text.find("\"binary\": \"" + c.escaped + ".bfm\""), std::string::npos);
    const std::optional<JsonValue> record = read_json(record_text);
    ASSERT_TRUE(record);
    EXPECT_EQ((*record)["table"]["name"].text, c.name);

    // The check finds the table the record names and shows its name as text.
    const RunResult report = run_check(dir.path(), {c.name + ".bfm"});
    EXPECT_EQ(report.status, 0) << report.err;
    EXPECT_TRUE(is_utf8(report.out));
    EXPECT_NE(report.out.find("settings: table " + c.shown + " (record)"), std::string::npos)
        << report.out.substr(0, 200);
    EXPECT_NE(report.out.find("map " + c.shown + ".bfm, table " + c.shown + " ("),
              std::string::npos);
    EXPECT_NE(report.out.find("the table's SHA-256 is the record's"), std::string::npos);

    // Its JSON quotes the names with the record's escapes; read back, they are the bytes.
    const RunResult json = run_check(dir.path(), {c.name + ".bfm", "--json"});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_TRUE(is_utf8(json.out));
    EXPECT_NE(json.out.find("\"table_file\": \"" + c.escaped + "\""), std::string::npos);
    const std::optional<JsonValue> figures = read_json(json.out);
    ASSERT_TRUE(figures);
    EXPECT_EQ((*figures)["map"].text, c.name + ".bfm");
    EXPECT_EQ((*figures)["table_file"].text, c.name);

    // A table that has gone: one line on standard error, the name shown as text.
    fs::remove(dir / c.name);
    const RunResult missing = run_check(dir.path(), {c.name + ".bfm"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "cavmap-check: " + c.shown +
                               ": No such file or directory (the table its record names; give "
                               "--table)\n");
  }
}

// Several maps, one of them of a table that is not UTF-8 and one against a damaged table
// whose message quotes the bytes of its bad value: the summary, the CSV, the JSON file and
// standard error are all valid UTF-8.
TEST(TableNames, SummaryCsvAndJsonOfSeveralMapsStayUtf8) {
  ScratchDir dir;
  const std::string latin = "caf\xe9.txt";
  fs::copy_file(fs::path(CAVMAP_SAMPLES_DIR) / "tm011.txt", dir / latin);
  ASSERT_EQ(run_cavmap_with(dir.path(), {latin, "--side", "-1"}).status, 0);
  ASSERT_EQ(run_fieldgen({"--format", "sf7", "--nr", "5", "--nz", "9", "--output",
                          (dir / "cell.sf7").string()}),
            0);
  ASSERT_EQ(run_cavmap_with(dir.path(), {"cell.sf7", "--side", "-1"}).status, 0);
  // The first value of a row, damaged by a Latin-1 byte.
  std::string table = file_contents(dir / "cell.sf7");
  const std::size_t row = table.find("  0.000000E+00  1.500000E+00");
  ASSERT_NE(row, std::string::npos);
  table[row + 2] = '\xb5';
  write_file(dir / "damaged.sf7", table);

  const RunResult scan =
      run_check(dir.path(), {latin + ".bfm", "cell.sf7.bfm", "--table", "damaged.sf7", "--csv",
                             "summary.csv", "--json-file", "all.json"});
  // --table applies to every map: both are checked against the damaged table.
  EXPECT_EQ(scan.status, 2);
  EXPECT_TRUE(is_utf8(scan.out));
  EXPECT_TRUE(is_utf8(scan.err));
  EXPECT_NE(scan.err.find("\"\\xB5.000000E+00\" is not a number"), std::string::npos) << scan.err;
  EXPECT_NE(scan.out.find("caf\\xE9.txt.bfm"), std::string::npos);

  const std::string csv = file_contents(dir / "summary.csv");
  EXPECT_TRUE(is_utf8(csv));
  EXPECT_NE(csv.find("caf\\xE9.txt.bfm,damaged.sf7,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\"\"\\xB5.000000E+00\"\" is not a number"), std::string::npos) << csv;

  const std::string json_text = file_contents(dir / "all.json");
  EXPECT_TRUE(is_utf8(json_text));
  const std::optional<JsonValue> all = read_json(json_text);
  ASSERT_TRUE(all);
  ASSERT_EQ(all->items.size(), 2u);
  EXPECT_EQ((*all)[0]["map"].text, latin + ".bfm");
  EXPECT_NE((*all)[0]["error"].text.find("\"\xb5.000000E+00\" is not a number"), std::string::npos);
}

}  // namespace
}  // namespace cavmap::testing
