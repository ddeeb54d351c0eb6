// The pieces of JSON text that the map's record is made of: reals, integers and strings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cavmap {

// The shortest decimal that reads back as the same single-precision value, sign of zero
// included, in plain form for decimal exponents from -4 to 15 and in exponent form beyond:
// 0.95f is 0.95, -12.5f is -12.5, 20.0f is 20, 1e-05f is 1e-05. A value that is not finite
// is null, which JSON has in place of infinities and not-a-numbers.
std::string json_real(float value);
std::string json_real_or_null(std::optional<float> value);  // null when there is none

std::string json_integer(std::int64_t value);

// The text between double quotes, with the quote, the backslash and the control characters
// escaped (control characters as \u00XX). A byte that is not part of well-formed UTF-8 (a
// file name in another encoding, a line of a damaged table) is the escape of the lone
// surrogate U+DC80 to U+DCFF that stands for it, "caf\udce9.txt": the text stays valid
// UTF-8, and read_json, like Python's json.loads with os.fsencode, gets the byte back. Every
// JSON text the programs write quotes its strings so.
std::string json_string(std::string_view text);
std::string json_string_or_null(std::optional<std::string_view> text);  // null when there is none

}  // namespace cavmap
