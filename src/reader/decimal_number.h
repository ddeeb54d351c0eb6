// A number as SF7 tables and T7 files write it, in the free-form number syntax: an optional
// sign, digits with an optional decimal point, and an optional exponent (E, e, D or d with an
// optional sign, or a sign alone: 1.5-3 is 0.0015). The decimal is kept as written, so that
// each use rounds it once to the precision it needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cavmap {

class DecimalNumber {
 public:
  // The number a whole token spells, or nullopt when the token is not a number.
  static std::optional<DecimalNumber> parse(std::string_view token);

  // Written with digits alone, without a decimal point or an exponent.
  bool is_integer() const { return integer_; }

  // The single-precision value nearest to the decimal times 10^shift: one rounding, the
  // shift made on the decimal exponent. Beyond the range of single precision an infinity.
  float nearest_float(int shift = 0) const;
  double nearest_double() const;
  // The value of an integer, held within the 64-bit range.
  std::int64_t integer() const;

 private:
  friend class DecimalScanner;

  bool negative_ = false;
  bool integer_ = false;
  // Significant digits, without leading zeros; empty for zero. A token may have any number
  // of digits, but rounding to double precision never needs more than the first 767
  // significant ones and whether any digit after them is not zero: the digits beyond
  // kept_digits are dropped and `inexact_` tells whether one of them was not zero.
  std::string digits_;
  bool inexact_ = false;
  std::int64_t exponent_ = 0;  // the value is digits_ (and the dropped digits) times 10^exponent_
};

// Reads a token character by character into a DecimalNumber, so that a token of any length
// is read with the memory of a short one.
class DecimalScanner {
 public:
  static constexpr std::size_t kept_digits = 800;

  // Starts a new token.
  void clear();
  void take(char c);
  void take(std::string_view characters);
  // The characters taken since clear() are no number, whatever may follow them.
  bool failed() const { return state_ == State::not_a_number; }
  // The number the characters taken since clear() spell, or nullopt.
  std::optional<DecimalNumber> number() const;

 private:
  enum class State {
    start,            // nothing yet
    sign,             // the sign of the number
    integer_digits,   // digits before any point
    bare_point,       // a point with no digit before it
    fraction_digits,  // after the point, with a digit before or after it
    exponent_mark,    // E, e, D or d
    exponent_sign,    // the sign of the exponent, with or without a letter before it
    exponent_digits,
    not_a_number,
  };

  void take_digit(char c, bool after_point);
  void begin_exponent(char c);

  State state_ = State::start;
  DecimalNumber number_;
  bool exponent_negative_ = false;
  std::int64_t exponent_ = 0;
};

}  // namespace cavmap
