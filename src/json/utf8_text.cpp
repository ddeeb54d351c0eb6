/*
 * Checks bytes against the well-formed UTF-8 sequences and makes damaged text printable. One
 * function measures the sequence at the front of a view; the other two call it repeatedly,
 * dropping what it measured, until the view is empty.
 */
#include "json/utf8_text.h"

namespace cavmap {

std::size_t utf8_sequence(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t size = 0;
  unsigned char low = 0x80;  // the range of the second byte, narrowed for some leads
  unsigned char high = 0xBF;
  if (lead < 0x80) return 1;
  // C0 and C1 could only start overlong forms, so they fall through to 0 along with stray
  // continuation bytes and leads above F4.
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong form
    if (lead == 0xED) high = 0x9F;  // no surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4;
    if (lead == 0xF0) low = 0x90;   // no overlong form
    if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    return 0;
  }
  // The size test comes first, so that byte(1) is not read past the end.
  if (text.size() < size || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < size; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return size;
}

bool is_utf8(std::string_view text) {
  while (!text.empty()) {
    const std::size_t size = utf8_sequence(text);
    if (size == 0) return false;
    text.remove_prefix(size);
  }
  return true;
}

std::string shown_as_text(std::string_view text) {
  if (is_utf8(text)) return std::string(text);
  constexpr char hex_digits[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(text.size() + 16);
  while (!text.empty()) {
    const std::size_t size = utf8_sequence(text);
    if (size == 0) {
      const auto byte = static_cast<unsigned char>(text.front());
      shown.append("\\x");
      shown.push_back(hex_digits[byte >> 4]);
      shown.push_back(hex_digits[byte & 0x0f]);
      // Drops a single byte, so that the scan picks up again at the very next one: E2 82 41 is
      // shown as \xE2\x82A.
      text.remove_prefix(1);
      continue;
    }
    shown.append(text.substr(0, size));
    text.remove_prefix(size);
  }
  return shown;
}

}  // namespace cavmap
