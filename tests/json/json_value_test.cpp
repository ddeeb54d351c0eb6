/*
 * Takes JSON text to a value and back, writes a value built by hand, and feeds in malformed texts.
 * A read yields either a value or a fault text, so both are checked. The written form is compared
 * character by character, which pins spacing and number format too.
 */
#include "json/json_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace cavmap {
namespace {

TEST(JsonValue, ReadsEveryKindAndWritesItBack) {
  const std::string text =
      R"({"a": [1, -2.5, 1e-05, true, false, null], "b": {"c": "x\"y\\z\u00e9\ud83d\ude00"}})";
  const JsonRead read = read_json(text);
  ASSERT_TRUE(read.value) << read.fault;
  const JsonValue& value = *read.value;
  EXPECT_TRUE(value["a"][0].integer);
  EXPECT_FALSE(value["a"][1].integer);
  EXPECT_EQ(value["a"][2].number, 1e-05);
  EXPECT_TRUE(value["a"][3].boolean);
  EXPECT_TRUE(value["a"][5].is_null());
  EXPECT_EQ(value["b"]["c"].text, "x\"y\\z\xc3\xa9\xf0\x9f\x98\x80");
  EXPECT_TRUE(value["missing"].is_null());
  // Written on one line, then read again: the same value.
  const std::string written = json_text(value, 0);
  EXPECT_EQ(written,
            R"({"a": [1, -2.5, 1e-05, true, false, null], "b": {"c": "x\"y\\z)"
            "\xc3\xa9\xf0\x9f\x98\x80\"}}");
  EXPECT_EQ(json_text(*read_json(written).value, 0), written);
}

TEST(JsonValue, WritesRealsAsPythonDoesAndNonFiniteAsNull) {
  JsonValue object = JsonValue::object();
  // A double keeps its ".0" even when whole, so it reads back as a real and not as an integer.
  object.add("whole", JsonValue::of(20.0))
      .add("count", JsonValue::of(3))
      .add("tiny", JsonValue::of(1.7382412464961305e-07))
      .add("nan", JsonValue::of(std::nan("")))
      .add("list", JsonValue::array());
  EXPECT_EQ(json_text(object, 1),
            "{\n \"whole\": 20.0,\n \"count\": 3,\n \"tiny\": 1.7382412464961305e-07,\n"
            " \"nan\": null,\n \"list\": []\n}");
}

TEST(JsonValue, TextThatIsNotOneValueSaysWhyAndWhere) {
  const struct {
    const char* text;
    const char* fault;
  } cases[] = {
      {"", "expected a value at line 1"},
      {"{\n\"a\": 1,\n}", "expected a key in double quotes at line 3"},
      {"[1, 2", "expected ',' or ']' at line 1"},
      {"{\"a\" 1}", "expected ':' at line 1"},
      {"\"open", "a string without its closing quote at line 1"},
      {"01", "extra text after the value at line 1"},
      {"[1.]", "expected a digit at line 1"},
      {"\"\\q\"", "a bad escape at line 1"},
      {"NaN", "expected a value at line 1"},
  };
  for (const auto& c : cases) {
    const JsonRead read = read_json(c.text);
    EXPECT_FALSE(read.value) << c.text;
    EXPECT_EQ(read.fault, c.fault) << c.text;
  }
  // The brackets balance, so the refusal comes from the depth of nesting.
  EXPECT_FALSE(read_json(std::string(1000, '[') + std::string(1000, ']')).value);
}

}  // namespace
}  // namespace cavmap
