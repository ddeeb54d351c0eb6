// Fixed-width text fields: names and lines held as strings of an exact width, padded with
// blanks. A field is searched and compared at its full width, and filling one never goes
// beyond it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace cavmap {

// One piece of a concatenation: the whole text, or its first `length` characters. A
// length of zero or less contributes nothing; a length beyond the text gives the text.
struct TextPart {
  TextPart(const char* whole) : text(whole) {}         // NOLINT: implicit on purpose
  TextPart(const std::string& whole) : text(whole) {}  // NOLINT: implicit on purpose
  TextPart(std::string_view whole) : text(whole) {}    // NOLINT: implicit on purpose
  TextPart(std::string_view whole, std::int32_t length);

  std::string_view text;
};

// The position, counted from 1, of the first `c` in the field; 0 when there is none.
int position_of(std::string_view field, char c);

// A field of `width` characters: the parts in order, cut where the field is full, the
// positions left over filled with blanks.
std::string concatenate(std::initializer_list<TextPart> parts, std::size_t width);

// Equal when the fields agree in every position, the shorter taken as padded with blanks.
bool fields_equal(std::string_view a, std::string_view b);

}  // namespace cavmap
