// JSON values: read strictly from text (RFC 8259) and written back as text, for the map's
// record and for the check's report to scripts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cavmap {

struct JsonValue {
  enum class Kind { null, boolean, number, string, array, object };
  Kind kind = Kind::null;
  bool boolean = false;
  double number = 0.0;
  bool integer = false;  // a number written without a fraction or exponent
  std::string text;
  std::vector<JsonValue> items;                            // an array's
  std::vector<std::pair<std::string, JsonValue>> members;  // an object's, in their order

  bool is_null() const { return kind == Kind::null; }
  // The member of that key; a null value when there is none.
  const JsonValue& operator[](std::string_view key) const;
  const JsonValue& operator[](std::size_t index) const { return items.at(index); }
  bool has(std::string_view key) const;
  std::vector<std::string> keys() const;

  // Values to build a text from. A real that is not finite is null, as JSON has no other.
  static JsonValue null_value() { return {}; }
  static JsonValue of(bool value);
  static JsonValue of(double value);
  static JsonValue of(std::int64_t value);
  static JsonValue of(int value) { return of(static_cast<std::int64_t>(value)); }
  static JsonValue of(std::string_view value);
  static JsonValue of(const char* value) { return of(std::string_view(value)); }
  static JsonValue of(const std::optional<double>& value);
  static JsonValue array();
  static JsonValue object();
  // Appends a member (objects) and returns this value, so that members chain.
  JsonValue& add(std::string key, JsonValue value);
  JsonValue& push(JsonValue value);
};

// The value of a text that is one JSON value, or why it is not: the reason and its line.
// Strings are bytes: an escaped lone surrogate U+DC80 to U+DCFF reads as the byte it stands
// for (see json_string), every other character as its UTF-8.
struct JsonRead {
  std::optional<JsonValue> value;
  std::string fault;  // e.g. "expected a value at line 3"
};
JsonRead read_json(std::string_view text);

// The value as text: with `indent` > 0 one member or item per line, nested by that many
// blanks; with 0 on one line. Reals are the shortest decimals that read back as the same
// double, with ".0" after a whole number as Python writes them; strings are quoted by
// json_string, as the record's are.
std::string json_text(const JsonValue& value, int indent = 1);

}  // namespace cavmap
