// A number as SF7 tables and T7 files write it, in the free-form number syntax: an optional
// sign, digits with an optional decimal point, and an optional exponent (E, e, D or d with an
// optional sign, or a sign alone: 1.5-3 is 0.0015). The decimal is kept as written, so that
// each use rounds it once to the precision it needs.
#pragma once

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
  bool negative_ = false;
  bool integer_ = false;
  std::string digits_;         // significant digits, without leading zeros; empty for zero
  std::int64_t exponent_ = 0;  // the value is digits_ times 10^exponent_
};

}  // namespace cavmap
