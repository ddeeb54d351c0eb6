// The style of every console line: items (texts, 32-bit integers, single-precision reals)
// placed one after another, every line beginning with a blank, a new line begun before an
// item that would bring a line to 80 characters.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace cavmap {

class LineItem {
 public:
  enum class Kind { text, integer, real };

  LineItem(const char* text) : kind_(Kind::text), text_(text) {}           // NOLINT
  LineItem(std::string_view text) : kind_(Kind::text), text_(text) {}      // NOLINT
  LineItem(const std::string& text) : kind_(Kind::text), text_(text) {}    // NOLINT
  LineItem(std::int32_t value) : kind_(Kind::integer), integer_(value) {}  // NOLINT
  LineItem(float value) : kind_(Kind::real), real_(value) {}               // NOLINT
  // Every other type, double and the wider integers included, must be converted on
  // purpose: a real item is always a single-precision value.
  template <typename T>
  LineItem(T) = delete;

  Kind kind() const { return kind_; }
  std::string_view text() const { return text_; }
  std::int32_t integer() const { return integer_; }
  float real() const { return real_; }

 private:
  Kind kind_;
  std::string_view text_;
  std::int32_t integer_ = 0;
  float real_ = 0.0f;
};

// The text that the items make, with the line end of every line, the last one included.
std::string build_console_line(std::span<const LineItem> items);
inline std::string build_console_line(std::initializer_list<LineItem> items) {
  return build_console_line(std::span<const LineItem>(items.begin(), items.size()));
}

}  // namespace cavmap
