/*
 * Turns the characters of a token into a DecimalNumber and rounds that to the type a caller asks
 * for. The scanner is a state machine fed one character at a time: it gathers the mantissa digits
 * and a power of ten in the number, keeps the written exponent apart, and joins the two only when
 * number() is called. Conversions start from the kept decimal each time, never from an earlier
 * rounded result.
 */
#include "reader/decimal_number.h"

#include <cstdint>
#include <limits>
#include <system_error>
#include <type_traits>

#include "runtime/decimal_scaling.h"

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

// The value nearest to the decimal in the type T, rounded once: the digits kept, with a
// sticky digit for the nonzero ones dropped.
template <typename T>
T nearest(bool negative, const std::string& digits, bool inexact, std::int64_t exponent) {
  T value = 0;
  if constexpr (std::is_same_v<T, double>) {
    value = nearest_double(digits, inexact, exponent);
  } else {
    value = nearest_float(digits, inexact, exponent);
  }
  // The conversion sees only the magnitude; the sign goes on after rounding.
  return negative ? -value : value;
}

}  // namespace

// The number's integer_ needs no reset, because number() sets it on the copy it returns.
void DecimalScanner::clear() {
  state_ = State::start;
  number_.negative_ = false;
  number_.digits_.clear();
  number_.inexact_ = false;
  number_.exponent_ = 0;
  exponent_negative_ = false;
  exponent_ = 0;
}

// Keeps digits times 10^exponent equal to what was read: 0.0123 skips the first zero, lowers the
// exponent to -1 for the second and to -4 after 1, 2 and 3, leaving "123" and -4.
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
      // The sign is optional, so a first character that is none is judged as if a sign had just
      // passed; a second sign fails there.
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
        // Testing after each digit keeps exponent_ at 999999999 or less, so it cannot overflow,
        // while leading zeros may go on without limit.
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
  // A token that stops at a sign, a bare point or an exponent letter is incomplete, so "1.5E"
  // gives nothing, while "5." counts as a number.
  if (state_ != State::integer_digits && state_ != State::fraction_digits &&
      state_ != State::exponent_digits) {
    return std::nullopt;
  }
  DecimalNumber number = number_;
  number.integer_ = state_ == State::integer_digits;
  // For 1.5-3 the digits "15" carry -1 from the point and -3 from the exponent: 15 times 10^-4.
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

// Meant for numbers where is_integer() holds: a negative exponent is not applied, so 1.5 would
// give 15. Too large a magnitude is held at the largest value or its negative.
std::int64_t DecimalNumber::integer() const {
  constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
  std::int64_t value = 0;
  for (const char digit : digits_) {
    // Tested before multiplying, since signed overflow would be undefined.
    if (value > (largest - (digit - '0')) / 10) return negative_ ? -largest : largest;
    value = value * 10 + (digit - '0');
  }
  // Zero never reaches the bound in the loop below, which would then run once for each power of
  // ten.
  if (value == 0) return 0;
  for (std::int64_t e = 0; e < exponent_; ++e) {
    if (value > largest / 10) return negative_ ? -largest : largest;
    value *= 10;
  }
  return negative_ ? -value : value;
}

}  // namespace cavmap
