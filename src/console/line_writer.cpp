#include "console/line_writer.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace cavmap {
namespace {

// A line that would reach this many characters is ended before the item is placed.
constexpr std::size_t line_limit = 80;

// The magnitude as "%.9G" gives it for the value widened to double, always with a decimal
// point, so that a real never reads as an integer: "1." and "1.E+10", never "1" or "1E+10".
std::string real_text(float value) {
  char digits[48];
  const double magnitude = std::fabs(static_cast<double>(value));
  std::snprintf(digits, sizeof digits, "%.9G", magnitude);
  std::string text = value < 0.0f ? " -" : "  ";
  const std::string_view converted(digits);
  // An infinity or a not-a-number is spelt with letters, and gets no point.
  if (std::isalpha(static_cast<unsigned char>(converted.front())) ||
      converted.find('.') != std::string_view::npos) {
    text.append(converted);
    return text;
  }
  const std::size_t exponent = converted.find('E');
  if (exponent == std::string_view::npos) {
    text.append(converted).append(".");
  } else {
    text.append(converted.substr(0, exponent)).append(".").append(converted.substr(exponent));
  }
  return text;
}

// The item's text and the length that counts against the line limit: for an integer only
// its digits, for a real its whole text with the two leading positions.
struct PlacedItem {
  std::string text;
  std::size_t own_length = 0;
};

PlacedItem place(const LineItem& item) {
  PlacedItem placed;
  switch (item.kind()) {
    case LineItem::Kind::text:
      placed.text.assign(item.text());
      placed.own_length = placed.text.size();
      break;
    case LineItem::Kind::integer: {
      char digits[16];
      const auto end = std::to_chars(digits, digits + sizeof digits, item.integer()).ptr;
      placed.text.assign(1, ' ').append(digits, end);
      placed.own_length = placed.text.size() - (item.integer() < 0 ? 2 : 1);
      break;
    }
    case LineItem::Kind::real:
      placed.text = real_text(item.real());
      placed.own_length = placed.text.size();
      break;
  }
  return placed;
}

}  // namespace

std::string build_console_line(std::span<const LineItem> items) {
  std::string out;
  std::size_t line_start = 0;
  for (const LineItem& item : items) {
    const PlacedItem placed = place(item);
    const std::size_t length = out.size() - line_start;
    if (length > 0 && length + placed.own_length >= line_limit) {
      out += '\n';
      line_start = out.size();
    }
    if (item.kind() == LineItem::Kind::text && out.size() == line_start) out += ' ';
    out += placed.text;
  }
  if (out.size() == line_start) out += ' ';  // a line of no items is still a line
  out += '\n';
  return out;
}

}  // namespace cavmap
