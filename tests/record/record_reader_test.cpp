/*
 * Checks that parse_record() turns the JSON text of a conversion record into its fields, or into a
 * one-line fault and no record. The tests share one good text; those for odd names and for faults
 * mostly work on copies with a single stretch replaced. The path given beside the text matters as
 * well, since the table's path takes its directory from it.
 */
#include "record/record_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace cavmap {
namespace {

// The tests below find stretches of this text by exact match, blanks included. If one is reworded
// here, find() gives npos and replace() throws std::out_of_range.
constexpr const char* good_record = R"({
  "program": "cavmap 1.1.0",
  "table": {
    "name": "tm011.txt",
    "bytes": 1234,
    "sha256": "290E8C9F1A91B98EA86CB399A249F16A4E30F6C4D6157EB7C486148E1EA5227A",
    "format": "SHY",
    "length_unit": "cm",
    "nodes_r": 41,
    "nodes_z": 161,
    "frequency_mhz": null
  },
  "side": -1,
  "offset_cm": 0.5,
  "emax": 20,
  "e_unit": "MV/m",
  "ccell": {"xaper_cm": 5.7, "yaper_cm": 5.7, "sym": -1},
  "mesh_cm": {
    "x": [-5.7, 5.7, 0.3],
    "y": [-5.2, 6.2, 0.3],
    "z": [0, 6.4, 0.06530612]
  },
  "missing_nodes": 0,
  "maps": {"binary": "tm011.txt.bfm", "text": null}
}
)";

TEST(RecordReader, ReadsWhatTheConversionWrites) {
  const RecordRead read = parse_record(good_record, "maps/tm011.txt.bfm.json");
  ASSERT_TRUE(read.record) << read.fault;
  const MapRecordFile& record = *read.record;
  EXPECT_EQ(record.table_path(), "maps/tm011.txt");
  // The record holds the digest in upper case; it is handed on in lower case.
  EXPECT_EQ(*record.table_sha256,
            "290e8c9f1a91b98ea86cb399a249f16a4e30f6c4d6157eb7c486148e1ea5227a");
  EXPECT_EQ(record.side, -1);
  EXPECT_EQ(*record.offset_cm, 0.5);
  EXPECT_FALSE(record.frequency_mhz);
  EXPECT_FALSE(record.text_map);
  // Compared without a tolerance, so the parsed number must be the very double the compiler makes
  // of the literal.
  EXPECT_EQ(*record.mesh_z[2], 0.06530612);
  EXPECT_EQ(record_path("maps/tm011.txt.bfm"), "maps/tm011.txt.bfm.json");
}

// A table name that was not UTF-8 (Latin-1, a lone continuation byte) is written with the
// surrogate escape of each such byte, and read back as the same bytes: the check opens the
// table the conversion read.
TEST(RecordReader, ATableNameThatIsNotUtf8ComesBackByteForByte) {
  const struct {
    const char* written;
    std::string name;
  } cases[] = {
      {R"("caf\udce9.txt")", "caf\xe9.txt"},
      {R"("cell\udc80.T7")", "cell\x80.T7"},
      {R"("\udcc3\udca9")", "\xc3\xa9"},  // the bytes of UTF-8's é, each escaped, make é
      {R"("caf\u00e9.txt")", "caf\xc3\xa9.txt"},
  };
  for (const auto& c : cases) {
    std::string text = good_record;
    // With its closing quote this matches the table's name but not "tm011.txt.bfm".
    const std::string from = "\"tm011.txt\"";
    text.replace(text.find(from), from.size(), c.written);
    const RecordRead read = parse_record(text, "maps/x.bfm.json");
    ASSERT_TRUE(read.record) << read.fault;
    EXPECT_EQ(read.record->table_path(), "maps/" + c.name) << c.written;
  }
}

TEST(RecordReader, ARecordThatIsNotOneSaysWhyInOneLine) {
  const auto replaced = [](const std::string& from, const std::string& to) {
    std::string text = good_record;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // Each fault is compared whole. 2 is a whole number outside the allowed pair, while -1.0 already
  // fails as a whole number; "Z90E" keeps the length at 64, so only the digit check can object.
  const struct {
    std::string text;
    std::string fault;
  } cases[] = {
      {"{", "not JSON: expected a key in double quotes at line 1"},
      {"[]", "not a JSON object"},
      {replaced("\"side\": -1", "\"side\": 2"), "\"side\" is 2, not 1 or -1"},
      {replaced("\"side\": -1", "\"side\": -1.0"), "\"side\" is not a whole number"},
      {replaced("\"table\": {", "\"tables\": {"), "no \"table\""},
      {replaced("\"name\": \"tm011.txt\"", "\"name\": \"\""), "\"table.name\" is empty"},
      {replaced("\"sha256\": \"290E", "\"sha256\": \"Z90E"), "\"table.sha256\" is not 64 hex digits"},
      {replaced("[0, 6.4, 0.06530612]", "[0, 6.4]"), "\"mesh_cm.z\" is not [first, last, step]"},
      {replaced("\"e_unit\": \"MV/m\"", "\"e_unit\": 1"), "\"e_unit\" is not a text"},
  };
  for (const auto& c : cases) {
    const RecordRead read = parse_record(c.text, "m.bfm.json");
    EXPECT_FALSE(read.record) << c.fault;
    EXPECT_EQ(read.fault, c.fault);
  }
}

}  // namespace
}  // namespace cavmap
