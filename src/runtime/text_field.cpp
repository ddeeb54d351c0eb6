/*
 * Handles text as fixed-width fields, where blanks on the right are padding and carry no meaning.
 */
#include "runtime/text_field.h"

#include <algorithm>

namespace cavmap {

// A length of zero or less gives an empty part.
TextPart::TextPart(std::string_view whole, std::int32_t length)
    : text(length > 0 ? whole.substr(0, static_cast<std::size_t>(length)) : std::string_view{}) {}

// Counts from 1, so 0 can mean not found.
int position_of(std::string_view field, char c) {
  const std::size_t at = field.find(c);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

std::string concatenate(std::initializer_list<TextPart> parts, std::size_t width) {
  std::string field;
  field.reserve(width);
  for (const TextPart& part : parts) {
    // The field never outgrows the width, so the subtraction cannot wrap: at width 5, "abc" and
    // "def" give "abcde".
    field.append(part.text.substr(0, width - field.size()));
  }
  field.resize(width, ' ');
  return field;
}

bool fields_equal(std::string_view a, std::string_view b) {
  // With the longer text in `a`, only its tail needs the check for blanks.
  if (a.size() < b.size()) std::swap(a, b);
  const std::string_view tail = a.substr(b.size());
  return a.substr(0, b.size()) == b &&
         std::all_of(tail.begin(), tail.end(), [](char c) { return c == ' '; });
}

}  // namespace cavmap
