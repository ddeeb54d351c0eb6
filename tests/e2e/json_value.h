// The record and the check's JSON read by the program's own strict reader (tested on its own
// in tests/json/json_value_test.cpp): a text that is not one valid JSON value reads as
// nothing.
#pragma once

#include <optional>
#include <string_view>

#include "json/json_value.h"

namespace cavmap::testing {

using cavmap::JsonValue;

inline std::optional<JsonValue> read_json(std::string_view text) {
  return cavmap::read_json(text).value;
}

}  // namespace cavmap::testing
