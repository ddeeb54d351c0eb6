#include "reader/decimal_number.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace cavmap {
namespace {

// An exponent of more digits than this is no number (as for the console's free-form read).
constexpr std::int64_t exponent_limit = 99999999;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_sign(char c) {
  return c == '+' || c == '-';
}
bool is_exponent_letter(char c) {
  return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

// The value nearest to digits x 10^exponent in the type T, rounded once by the library's
// exact conversion. Out of T's range it is an infinity or a zero, by the decimal's order of
// magnitude.
template <typename T>
T nearest(bool negative, const std::string& digits, std::int64_t exponent) {
  T value = 0;
  if (!digits.empty()) {
    const std::int64_t magnitude = exponent + static_cast<std::int64_t>(digits.size());
    if (magnitude > 400) {
      value = std::numeric_limits<T>::infinity();
    } else if (magnitude >= -400) {
      std::string text = digits + 'e' + std::to_string(exponent);
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
      if (error == std::errc::result_out_of_range) {
        value = magnitude > 0 ? std::numeric_limits<T>::infinity() : T{0};
      }
    }
  }
  return negative ? -value : value;
}

}  // namespace

std::optional<DecimalNumber> DecimalNumber::parse(std::string_view token) {
  DecimalNumber number;
  std::size_t at = 0;
  auto more = [&] { return at < token.size(); };
  if (more() && is_sign(token[at])) number.negative_ = token[at++] == '-';

  bool any_digit = false;
  for (; more() && is_digit(token[at]); ++at) {
    any_digit = true;
    if (number.digits_.empty() && token[at] == '0') continue;
    number.digits_ += token[at];
  }
  bool plain = true;  // digits alone so far
  if (more() && token[at] == '.') {
    plain = false;
    for (++at; more() && is_digit(token[at]); ++at) {
      any_digit = true;
      --number.exponent_;
      if (number.digits_.empty() && token[at] == '0') continue;
      number.digits_ += token[at];
    }
  }
  if (!any_digit) return std::nullopt;

  if (more()) {
    // The exponent: a letter and an optional sign, or a sign alone, then digits.
    plain = false;
    if (is_exponent_letter(token[at])) ++at;
    bool exponent_negative = false;
    if (more() && is_sign(token[at])) exponent_negative = token[at++] == '-';
    if (!more()) return std::nullopt;
    std::int64_t exponent = 0;
    for (; more(); ++at) {
      if (!is_digit(token[at])) return std::nullopt;
      exponent = exponent * 10 + (token[at] - '0');
      if (exponent > exponent_limit) return std::nullopt;
    }
    number.exponent_ += exponent_negative ? -exponent : exponent;
  }
  number.integer_ = plain;
  return number;
}

float DecimalNumber::nearest_float(int shift) const {
  return nearest<float>(negative_, digits_, exponent_ + shift);
}

double DecimalNumber::nearest_double() const {
  return nearest<double>(negative_, digits_, exponent_);
}

std::int64_t DecimalNumber::integer() const {
  constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
  std::int64_t value = 0;
  for (const char digit : digits_) {
    if (value > (largest - (digit - '0')) / 10) return negative_ ? -largest : largest;
    value = value * 10 + (digit - '0');
  }
  for (std::int64_t e = 0; e < exponent_; ++e) {
    if (value > largest / 10) return negative_ ? -largest : largest;
    value *= 10;
  }
  return negative_ ? -value : value;
}

}  // namespace cavmap
