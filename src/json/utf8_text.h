// Bytes that may or may not be UTF-8 (a file name from another system, a line of a damaged
// table), made into text that is: for JSON, where a stray byte becomes the lone surrogate
// escape that Python's surrogateescape and os.fsencode turn back into it, and for people,
// where it reads \xE9.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cavmap {

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0 when it does not
// start with one (a stray continuation byte, an overlong form, a surrogate, beyond U+10FFFF,
// or cut short). `text` is not empty.
std::size_t utf8_sequence(std::string_view text);

// True when every byte is part of well-formed UTF-8.
bool is_utf8(std::string_view text);

// The text with each byte that is not part of well-formed UTF-8 written as \x and two
// upper-case hex digits ("caf\xE9.txt"); well-formed text is returned as it is.
std::string shown_as_text(std::string_view text);

// The surrogate that stands for a byte that is not part of well-formed UTF-8 (0x80 to 0xFF,
// as no ASCII byte is ever one): U+DC80 to U+DCFF.
constexpr unsigned long surrogate_of_byte(unsigned char byte) {
  return 0xDC00ul + byte;
}
// The byte such a surrogate stands for, or -1 when the code is none of them.
constexpr int byte_of_surrogate(unsigned long code) {
  return code >= 0xDC80ul && code <= 0xDCFFul ? static_cast<int>(code - 0xDC00ul) : -1;
}

}  // namespace cavmap
