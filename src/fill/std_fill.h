// Standard calls that not every C++ library has yet: the number conversions of <charconv>
// for floating point (from_chars, and to_chars of a double), std::bit_cast and std::make_unique_for_overwrite (the libc++ of
// Debian's emscripten, which builds the browser module, lacks all three). Each call here is
// the standard one where the library has it, and otherwise an equivalent with the same
// results, so the phases call these and never ask which library they were built with.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <system_error>
#include <type_traits>
#include <version>

#if defined(__cpp_lib_bit_cast)
#include <bit>
#endif

namespace cavmap::fill {

// std::bit_cast, or the compiler's own form of it, which std::bit_cast is made of.
#if defined(__cpp_lib_bit_cast)
using std::bit_cast;
#else
template <typename To, typename From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
         std::is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
#endif

// std::make_unique_for_overwrite for an array: its elements are left uninitialised.
template <typename T>
requires std::is_unbounded_array_v<T> std::unique_ptr<T> make_unique_for_overwrite(
    std::size_t size) {
#if defined(__cpp_lib_smart_ptr_for_overwrite)
  return std::make_unique_for_overwrite<T>(size);
#else
  return std::unique_ptr<T>(new std::remove_extent_t<T>[size]);
#endif
}

namespace detail {

inline bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

inline char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether [p, last) begins with `word`, in any case.
inline bool begins_with(const char* p, const char* last, const char* word) {
  for (; *word != '\0'; ++p, ++word) {
    if (p == last || lower(*p) != *word) return false;
  }
  return true;
}

// What std::from_chars reads of [first, last) in its general format: the end of the
// longest prefix that is a number (nullptr when there is none), whether it is an infinity
// or a NaN, and whether it has a digit that is not zero.
struct Spelling {
  const char* end = nullptr;
  bool infinity_or_nan = false;
  bool nonzero_digit = false;
};

// The pattern is strtod's without leading blanks, a plus sign or hexadecimal: an optional
// minus, digits with an optional point (at least one digit on either side of it), an
// optional exponent (e or E, an optional sign and at least one digit), or inf, infinity,
// nan and nan(letters, digits and underscores), in any case.
inline Spelling read_spelling(const char* first, const char* last) {
  Spelling spelling;
  const char* p = first;
  if (p != last && *p == '-') ++p;
  if (begins_with(p, last, "inf")) {
    spelling.end = begins_with(p, last, "infinity") ? p + 8 : p + 3;
    spelling.infinity_or_nan = true;
    return spelling;
  }
  if (begins_with(p, last, "nan")) {
    p += 3;
    spelling.end = p;
    spelling.infinity_or_nan = true;
    if (p != last && *p == '(') {
      const char* q = p + 1;
      while (q != last && (is_digit(*q) || (lower(*q) >= 'a' && lower(*q) <= 'z') || *q == '_')) {
        ++q;
      }
      if (q != last && *q == ')') spelling.end = q + 1;
    }
    return spelling;
  }
  bool any_digit = false;
  for (; p != last && is_digit(*p); ++p) {
    any_digit = true;
    spelling.nonzero_digit = spelling.nonzero_digit || *p != '0';
  }
  if (p != last && *p == '.') {
    ++p;
    for (; p != last && is_digit(*p); ++p) {
      any_digit = true;
      spelling.nonzero_digit = spelling.nonzero_digit || *p != '0';
    }
  }
  if (!any_digit) return spelling;
  spelling.end = p;
  if (p != last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q != last && (*q == '+' || *q == '-')) ++q;
    if (q != last && is_digit(*q)) {
      while (q != last && is_digit(*q)) ++q;
      spelling.end = q;
    }
  }
  return spelling;
}

// std::from_chars for float and double through the C library's exact conversion, given
// only the characters std::from_chars would read, and with its results: a value that
// overflows to an infinity or underflows to zero is out of range and leaves `value` as it
// was.
template <typename T>
std::from_chars_result from_chars_by_c_library(const char* first, const char* last, T& value) {
  const Spelling spelling = read_spelling(first, last);
  if (spelling.end == nullptr) return {first, std::errc::invalid_argument};
  // A number in the tables and on the command line is short; a longer one is copied whole.
  char short_text[64];
  const std::size_t length = static_cast<std::size_t>(spelling.end - first);
  std::unique_ptr<char[]> long_text;
  char* text = short_text;
  if (length >= sizeof short_text) {
    long_text = std::unique_ptr<char[]>(new char[length + 1]);
    text = long_text.get();
  }
  std::memcpy(text, first, length);
  text[length] = '\0';
  T read{};
  if constexpr (std::is_same_v<T, float>) {
    read = std::strtof(text, nullptr);
  } else {
    read = std::strtod(text, nullptr);
  }
  if (!spelling.infinity_or_nan && (std::isinf(read) || (read == 0 && spelling.nonzero_digit))) {
    return {spelling.end, std::errc::result_out_of_range};
  }
  value = read;
  return {spelling.end, std::errc{}};
}

// The significant digits and decimal exponent of a double written with `count` digits:
// correctly rounded, or, where that does not read back as the double and the digits one
// unit larger in their last place do (beside a power of two, where the doubles below lie
// closer than those above), those.
struct Decimal {
  char digits[24];
  int count = 0;
  int exponent = 0;
  bool exact = false;  // reads back as the double
};

inline bool reads_back(const Decimal& decimal, bool negative, double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%s%c.%.*se%d", negative ? "-" : "", decimal.digits[0],
                decimal.count - 1, decimal.digits + 1, decimal.exponent);
  return std::strtod(text, nullptr) == value;
}

inline Decimal decimal_of(double value, int count) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*e", count - 1, value);
  Decimal decimal;
  const char* p = text;
  if (*p == '-') ++p;
  for (; *p != 'e'; ++p) {
    if (*p != '.') decimal.digits[decimal.count++] = *p;
  }
  decimal.digits[decimal.count] = '\0';
  decimal.exponent = std::atoi(p + 1);
  const bool negative = std::signbit(value);
  decimal.exact = reads_back(decimal, negative, value);
  if (decimal.exact) return decimal;
  Decimal larger = decimal;
  int at = larger.count - 1;
  while (at >= 0 && larger.digits[at] == '9') larger.digits[at--] = '0';
  if (at < 0) {
    larger.digits[0] = '1';
    ++larger.exponent;
  } else {
    ++larger.digits[at];
  }
  larger.exact = reads_back(larger, negative, value);
  return larger.exact ? larger : decimal;
}

// std::to_chars of a double in its plain form through the C library's exact conversion:
// the fewest significant digits that read back as the same double, written fixed (a whole
// number with all its exact digits) or scientific (at least two exponent digits), whichever
// is shorter, fixed on a tie.
inline std::to_chars_result to_chars_by_c_library(char* first, char* last, double value) {
  char text[400];
  if (std::isnan(value) || std::isinf(value)) {
    std::snprintf(text, sizeof text, "%s%s", std::signbit(value) ? "-" : "",
                  std::isnan(value) ? "nan" : "inf");
  } else {
    // Every decimal of 15 significant digits or fewer reads back as the normal double
    // nearest to it, and no two such decimals as the same double: where 15 digits read
    // back, the fewest are those 15 without their trailing zeros; else 16 digits, or 17,
    // which always do. A subnormal double, with fewer bits, is tried from 1 digit up.
    // (Each try formats and reads back a number, which costs in a C library that does it
    // in software quadruple precision.)
    Decimal decimal;
    if (value != 0 && std::fabs(value) < std::numeric_limits<double>::min()) {
      for (int count = 1; count <= 17; ++count) {
        decimal = decimal_of(value, count);
        if (decimal.exact) break;
      }
    } else if (decimal = decimal_of(value, 15); decimal.exact) {
      while (decimal.count > 1 && decimal.digits[decimal.count - 1] == '0') --decimal.count;
      decimal.digits[decimal.count] = '\0';
    } else {
      decimal = decimal_of(value, 16);
      if (!decimal.exact) decimal = decimal_of(value, 17);
    }
    const bool negative = std::signbit(value);
    const int count = decimal.count;
    const int exponent = decimal.exponent;
    char scientific[64];
    if (count == 1) {
      std::snprintf(scientific, sizeof scientific, "%s%ce%c%02d", negative ? "-" : "",
                    decimal.digits[0], exponent < 0 ? '-' : '+', std::abs(exponent));
    } else {
      std::snprintf(scientific, sizeof scientific, "%s%c.%se%c%02d", negative ? "-" : "",
                    decimal.digits[0], decimal.digits + 1, exponent < 0 ? '-' : '+',
                    std::abs(exponent));
    }
    char fixed[400];
    int length = 0;
    if (exponent >= count - 1) {
      // A whole number: its exact digits, as std::to_chars writes them in fixed form.
      length = std::snprintf(fixed, sizeof fixed, "%.0f", value);
    } else {
      if (negative) fixed[length++] = '-';
      if (exponent >= 0) {
        for (int n = 0; n < count; ++n) {
          if (n == exponent + 1) fixed[length++] = '.';
          fixed[length++] = decimal.digits[n];
        }
      } else {
        fixed[length++] = '0';
        fixed[length++] = '.';
        for (int n = 1; n < -exponent; ++n) fixed[length++] = '0';
        for (int n = 0; n < count; ++n) fixed[length++] = decimal.digits[n];
      }
      fixed[length] = '\0';
    }
    const char* chosen = static_cast<std::size_t>(length) <= std::strlen(scientific) ? fixed
                                                                                    : scientific;
    std::memcpy(text, chosen, std::strlen(chosen) + 1);
  }
  const std::size_t size = std::strlen(text);
  if (static_cast<std::size_t>(last - first) < size) return {last, std::errc::value_too_large};
  std::memcpy(first, text, size);
  return {first + size, std::errc{}};
}

}  // namespace detail

// std::to_chars of an integer or a double, in its plain (shortest) form.
template <typename T>
requires std::is_arithmetic_v<T> std::to_chars_result to_chars(char* first, char* last, T value) {
  if constexpr (requires { std::to_chars(first, last, value); }) {
    return std::to_chars(first, last, value);
  } else {
    static_assert(std::is_same_v<T, double>);
    return detail::to_chars_by_c_library(first, last, value);
  }
}

// std::from_chars of an integer, a float or a double, in its default (general) format.
template <typename T>
requires std::is_arithmetic_v<T> std::from_chars_result from_chars(const char* first,
                                                                   const char* last, T& value) {
  if constexpr (requires { std::from_chars(first, last, value); }) {
    return std::from_chars(first, last, value);
  } else {
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>);
    return detail::from_chars_by_c_library(first, last, value);
  }
}

}  // namespace cavmap::fill
