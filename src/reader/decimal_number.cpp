#include "reader/decimal_number.h"

#include <cstdint>
#include <limits>
#include <system_error>
#include <type_traits>

#include "fill/std_fill.h"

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

// Up to 15 significant digits make an integer below 2^53, and the powers of ten up to 10^22
// are exact doubles too: one multiplication or division of the two then rounds once, to
// the nearest double to digits x 10^exponent. The tables' numbers are almost all that short.
constexpr std::size_t exact_digits = 15;
constexpr std::int64_t exact_power_of_ten = 22;

bool exactly_scalable(const std::string& digits, bool inexact, std::int64_t exponent) {
  return !inexact && digits.size() <= exact_digits && exponent >= -exact_power_of_ten &&
         exponent <= exact_power_of_ten;
}

double exactly_scaled(const std::string& digits, std::int64_t exponent) {
  static constexpr double powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  std::int64_t integer = 0;
  for (const char digit : digits) integer = integer * 10 + (digit - '0');
  const double value = static_cast<double>(integer);
  return exponent >= 0 ? value * powers_of_ten[exponent] : value / powers_of_ten[-exponent];
}

// Whether a double lies exactly halfway between two neighbouring floats: the 29 bits of
// its significand that a float lacks are a one and 28 zeros. Only for a double within the
// range of normal floats, as every exactly scaled decimal is (1e-22 to below 1e37).
bool is_float_midpoint(double value) {
  constexpr std::uint64_t lost_bits = (std::uint64_t{1} << 29) - 1;
  return (fill::bit_cast<std::uint64_t>(value) & lost_bits) == std::uint64_t{1} << 28;
}

// The value nearest to digits x 10^exponent in the type T, rounded once by the library's
// exact conversion. A digit 1 after the kept digits stands for the nonzero digits that were
// dropped: it lies strictly between the same two neighbours of the kept decimal, so the
// rounding goes the same way as for the whole token. Out of T's range it is an infinity or
// a zero, by the decimal's order of magnitude.
template <typename T>
T nearest_by_library(const std::string& digits, bool inexact, std::int64_t exponent) {
  T value = 0;
  const std::int64_t magnitude = exponent + static_cast<std::int64_t>(digits.size());
  if (magnitude > 400) {
    value = std::numeric_limits<T>::infinity();
  } else if (magnitude >= -400) {
    std::string text = digits;
    if (inexact) text.push_back('1');
    text.push_back('e');
    text.append(std::to_string(inexact ? exponent - 1 : exponent));
    const auto [end, error] = fill::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
      value = magnitude > 0 ? std::numeric_limits<T>::infinity() : T{0};
    }
  }
  return value;
}

// The value nearest to digits x 10^exponent in the type T: exactly scaled where that rounds
// once, else by the library (slow in some C libraries, which compute in a wider software
// type).
template <typename T>
T nearest(bool negative, const std::string& digits, bool inexact, std::int64_t exponent) {
  T value = 0;
  if (digits.empty()) {
    value = 0;
  } else if (!exactly_scalable(digits, inexact, exponent)) {
    value = nearest_by_library<T>(digits, inexact, exponent);
  } else if constexpr (std::is_same_v<T, double>) {
    value = exactly_scaled(digits, exponent);
  } else {
    // Rounding the nearest double to single precision rounds a second time, which gives the
    // nearest float unless the double lies on a midpoint between two floats: each midpoint
    // is a double, so a decimal on one side of it has its nearest double on that side or on
    // the midpoint itself, and only there is the way to round left open.
    const double scaled = exactly_scaled(digits, exponent);
    value = is_float_midpoint(scaled) ? nearest_by_library<T>(digits, inexact, exponent)
                                      : static_cast<float>(scaled);
  }
  return negative ? -value : value;
}

}  // namespace

void DecimalScanner::clear() {
  state_ = State::start;
  number_.negative_ = false;
  number_.digits_.clear();
  number_.inexact_ = false;
  number_.exponent_ = 0;
  exponent_negative_ = false;
  exponent_ = 0;
}

void DecimalScanner::take_digit(char c, bool after_point) {
  std::string& digits = number_.digits_;
  if (digits.empty() && c == '0') {
    if (after_point) --number_.exponent_;  // a leading zero only moves the point
    return;
  }
  if (digits.size() < kept_digits) {
    digits.push_back(c);
    if (after_point) --number_.exponent_;
    return;
  }
  if (!after_point) ++number_.exponent_;  // a dropped digit before the point is a power of ten
  if (c != '0') number_.inexact_ = true;
}

// After the digits of the mantissa, the exponent begins with its letter or, with no letter,
// with its sign (1.5-3 is 1.5e-3); any other character makes the token no number.
void DecimalScanner::begin_exponent(char c) {
  if (is_exponent_letter(c)) {
    state_ = State::exponent_mark;
  } else if (is_sign(c)) {
    exponent_negative_ = c == '-';
    state_ = State::exponent_sign;
  } else {
    state_ = State::not_a_number;
  }
}

void DecimalScanner::take(char c) {
  switch (state_) {
    case State::start:
      if (is_sign(c)) {
        number_.negative_ = c == '-';
        state_ = State::sign;
        return;
      }
      [[fallthrough]];
    case State::sign:
      if (is_digit(c)) {
        take_digit(c, false);
        state_ = State::integer_digits;
      } else {
        state_ = c == '.' ? State::bare_point : State::not_a_number;
      }
      return;
    case State::integer_digits:
      if (is_digit(c)) {
        take_digit(c, false);
      } else if (c == '.') {
        state_ = State::fraction_digits;
      } else {
        begin_exponent(c);
      }
      return;
    case State::bare_point:
      if (is_digit(c)) {
        take_digit(c, true);
        state_ = State::fraction_digits;
      } else {
        state_ = State::not_a_number;
      }
      return;
    case State::fraction_digits:
      if (is_digit(c)) {
        take_digit(c, true);
      } else {
        begin_exponent(c);
      }
      return;
    case State::exponent_mark:
      if (is_sign(c)) {
        exponent_negative_ = c == '-';
        state_ = State::exponent_sign;
        return;
      }
      [[fallthrough]];
    case State::exponent_sign:
    case State::exponent_digits:
      if (is_digit(c)) {
        exponent_ = exponent_ * 10 + (c - '0');
        state_ = exponent_ > exponent_limit ? State::not_a_number : State::exponent_digits;
      } else {
        state_ = State::not_a_number;
      }
      return;
    case State::not_a_number:
      return;
  }
}

void DecimalScanner::take(std::string_view characters) {
  for (const char c : characters) take(c);
}

std::optional<DecimalNumber> DecimalScanner::number() const {
  if (state_ != State::integer_digits && state_ != State::fraction_digits &&
      state_ != State::exponent_digits) {
    return std::nullopt;
  }
  DecimalNumber number = number_;
  number.integer_ = state_ == State::integer_digits;
  number.exponent_ += exponent_negative_ ? -exponent_ : exponent_;
  return number;
}

std::optional<DecimalNumber> DecimalNumber::parse(std::string_view token) {
  DecimalScanner scanner;
  scanner.take(token);
  return scanner.number();
}

float DecimalNumber::nearest_float(int shift) const {
  return nearest<float>(negative_, digits_, inexact_, exponent_ + shift);
}

double DecimalNumber::nearest_double() const {
  return nearest<double>(negative_, digits_, inexact_, exponent_);
}

std::int64_t DecimalNumber::integer() const {
  constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
  std::int64_t value = 0;
  for (const char digit : digits_) {
    if (value > (largest - (digit - '0')) / 10) return negative_ ? -largest : largest;
    value = value * 10 + (digit - '0');
  }
  if (value == 0) return 0;
  for (std::int64_t e = 0; e < exponent_; ++e) {
    if (value > largest / 10) return negative_ ? -largest : largest;
    value *= 10;
  }
  return negative_ ? -value : value;
}

}  // namespace cavmap
