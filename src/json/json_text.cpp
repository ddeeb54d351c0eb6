#include "json/json_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "json/utf8_text.h"

namespace cavmap {
namespace {

// Nine significant digits tell every single-precision value apart.
constexpr int round_trip_digits = 9;

// The same bits, so that -0 does not pass for 0.
bool reads_back(const char* text, float value) {
  const float back = std::strtof(text, nullptr);
  return std::memcmp(&back, &value, sizeof value) == 0;
}

// A decimal of `digits` significant digits in the form "%.*e" writes it: d.ddde+XX.
struct Scientific {
  char text[32];
  Scientific(double value, int digits) {
    std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
  }
};

// The decimal of `digits` significant digits on the other side of the value from the nearest
// one, when it reads back. At a power of two the values that read back as it reach twice as
// far above it as below it, so the nearest decimal may miss where the next one up reads back.
std::optional<Scientific> other_neighbour(float value, const Scientific& nearest, int digits) {
  const char* exponent_at = std::strchr(nearest.text, 'e');
  long long mantissa = 0;
  for (const char* c = nearest.text; c != exponent_at; ++c) {
    if (*c >= '0' && *c <= '9') mantissa = mantissa * 10 + (*c - '0');
  }
  const int exponent = std::atoi(exponent_at + 1) - (digits - 1);
  const bool below = std::fabs(std::strtod(nearest.text, nullptr)) < std::fabs(value);
  mantissa += below ? 1 : -1;
  char other[48];
  std::snprintf(other, sizeof other, "%s%llde%d", std::signbit(value) ? "-" : "", mantissa,
                exponent);
  if (!reads_back(other, value)) return std::nullopt;
  // A double holds the digits exactly enough to write them again.
  return Scientific(std::strtod(other, nullptr), digits);
}

// The digits in plain form for decimal exponents from -4 to 15, and in exponent form
// beyond: 20, 0.95, 0.0001, 1e-05, 1e+16. No "+" before the number, no point without
// digits on both sides: always a JSON number.
std::string json_form(const Scientific& decimal) {
  const char* exponent_at = std::strchr(decimal.text, 'e');
  std::string digits;
  for (const char* c = decimal.text; c != exponent_at; ++c) {
    if (*c >= '0' && *c <= '9') digits.push_back(*c);
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int exponent = std::atoi(exponent_at + 1);
  const auto count = static_cast<int>(digits.size());
  std::string text = decimal.text[0] == '-' ? "-" : "";
  if (exponent < -4 || exponent >= 16) {
    text.push_back(digits[0]);
    if (count > 1) text.append(".").append(digits, 1);
    char power[16];
    std::snprintf(power, sizeof power, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    text.append(power);
  } else if (exponent < 0) {
    text.append("0.").append(static_cast<std::size_t>(-exponent - 1), '0').append(digits);
  } else if (exponent + 1 >= count) {
    text.append(digits).append(static_cast<std::size_t>(exponent + 1 - count), '0');
  } else {
    const auto whole = static_cast<std::size_t>(exponent + 1);
    text.append(digits, 0, whole).append(".").append(digits, whole);
  }
  return text;
}

}  // namespace

std::string json_real(float value) {
  if (!std::isfinite(value)) return "null";
  for (int digits = 1; digits < round_trip_digits; ++digits) {
    const Scientific nearest(value, digits);
    if (reads_back(nearest.text, value)) return json_form(nearest);
    if (const std::optional<Scientific> other = other_neighbour(value, nearest, digits)) {
      return json_form(*other);
    }
  }
  return json_form(Scientific(value, round_trip_digits));
}

std::string json_real_or_null(std::optional<float> value) {
  return value ? json_real(*value) : "null";
}

std::string json_integer(std::int64_t value) {
  return std::to_string(value);
}

std::string json_string(std::string_view text) {
  constexpr char hex_digits[] = "0123456789abcdef";
  std::string quoted = "\"";
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text.front());
    const std::size_t size = utf8_sequence(text);
    if (size == 0) {
      // A stray byte stands as the surrogate of its own, which no character is: the text
      // stays valid UTF-8, and the reader (ours, or Python's surrogateescape) gets the byte.
      const unsigned long code = surrogate_of_byte(c);
      quoted.append("\\u");
      for (const int shift : {12, 8, 4, 0}) quoted.push_back(hex_digits[(code >> shift) & 0x0f]);
      text.remove_prefix(1);
      continue;
    }
    if (c == '"' || c == '\\') {
      quoted.push_back('\\');
      quoted.push_back(static_cast<char>(c));
    } else if (c < 0x20) {
      quoted.append("\\u00");
      quoted.push_back(hex_digits[c >> 4]);
      quoted.push_back(hex_digits[c & 0x0f]);
    } else {
      quoted.append(text.substr(0, size));
    }
    text.remove_prefix(size);
  }
  quoted.push_back('"');
  return quoted;
}

std::string json_string_or_null(std::optional<std::string_view> text) {
  return text ? json_string(*text) : "null";
}

}  // namespace cavmap
