#include "fill/std_fill.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <system_error>

namespace cavmap {
namespace {

// The conversion through the C library, where a C++ library lacks std::from_chars for
// floating point, reads the same characters and gives the same value and outcome as the
// standard one, which this build's library has and which serves as the oracle.
template <typename T>
void expect_same_as_standard(const std::string& text) {
  const char* first = text.data();
  const char* last = first + text.size();
  // Both results start from the same odd value because std::from_chars leaves its target alone on
  // failure: after "1e400" both must still hold 42, so a stray infinity or zero shows up.
  T standard_value = T{42};
  T filled_value = T{42};
  const auto standard = std::from_chars(first, last, standard_value);
  const auto filled = fill::detail::from_chars_by_c_library(first, last, filled_value);
  EXPECT_EQ(filled.ec, standard.ec) << '"' << text << '"';
  // The stopping point matters as much as the value: "1e+" has no exponent digits, so reading ends
  // after the "1", at offset 1.
  EXPECT_EQ(filled.ptr - first, standard.ptr - first) << '"' << text << '"';
  // A NaN equals nothing, itself included, so it needs a test of its own; its sign is not
  // compared.
  if (std::isnan(standard_value)) {
    EXPECT_TRUE(std::isnan(filled_value)) << '"' << text << '"';
  } else {
    EXPECT_EQ(filled_value, standard_value) << '"' << text << '"';
    // -0 and 0 compare equal, so only the sign bit tells "-0" from "0".
    EXPECT_EQ(std::signbit(filled_value), std::signbit(standard_value)) << '"' << text << '"';
  }
}

TEST(StdFill, FromCharsReadsWhatTheStandardOneReads) {
  // Several of these are read differently by strtod, which skips leading blanks, takes a plus sign
  // and reads "0x10" as 16; std::from_chars refuses the first two and stops after the "0" of the
  // third.
  for (const std::string text : {"1.5",
                                 "-2e3",
                                 ".5",
                                 "5.",
                                 "-.5e-1",
                                 "007",
                                 "1.5E+01",
                                 "-0",
                                 "-0.0e5",
                                 "1e",
                                 "1e+",
                                 "1e-x",
                                 "1e5x",
                                 "1.5.5",
                                 "12abc",
                                 "+1",
                                 " 1",
                                 "\t1",
                                 "0x10",
                                 "0X1p3",
                                 "-",
                                 ".",
                                 "",
                                 "e5",
                                 "-e5",
                                 "inf",
                                 "-Infinity",
                                 "INFINITE",
                                 "infx",
                                 "in",
                                 "nan",
                                 "-NaN",
                                 "nan(abc_12)",
                                 "nan(",
                                 "nan(a b)",
                                 "nan()",
                                 "1e400",
                                 "-1e400",
                                 "1e-400",
                                 "1e-45",
                                 "1e-50",
                                 "3.4028236e38",
                                 "1.17549435e-38",
                                 "0e999999",
                                 "00000.00000001",
                                 "1d5",
                                 "1,5"}) {
    // The two types part ways at the limits: "1e-50" and "3.4028236e38" are out of range for float
    // but ordinary for double.
    expect_same_as_standard<float>(text);
    expect_same_as_standard<double>(text);
  }
}

TEST(StdFill, FromCharsRoundsRandomNumbersAsTheStandardOne) {
  std::mt19937_64 random(7);
  char text[64];
  for (int n = 0; n < 100000; ++n) {
    // Exponents from -160 to 140 run past both ends of float (2^-149 to just under 2^128), so
    // subnormals, underflow and overflow all occur, while double stays in its normal range.
    const double value = std::ldexp(std::uniform_real_distribution<double>(1.0, 2.0)(random),
                                    std::uniform_int_distribution<int>(-160, 140)(random));
    std::snprintf(text, sizeof text, "%.*g", std::uniform_int_distribution<int>(1, 20)(random),
                  n % 2 ? -value : value);
    expect_same_as_standard<float>(text);
    expect_same_as_standard<double>(text);
  }
}

TEST(StdFill, FromCharsOfAnIntegerIsTheStandardOne) {
  std::int32_t value = 0;
  // The magnitude is one more than INT32_MAX, so reading it as a positive number and then negating
  // would overflow.
  const std::string text = "-2147483648";
  const auto result = fill::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_EQ(result.ec, std::errc{});
  EXPECT_EQ(value, INT32_MIN);
}

TEST(StdFill, BitCastAndUninitialisedArrays) {
  EXPECT_EQ(fill::bit_cast<std::uint32_t>(1.0f), 0x3f80'0000u);
  // The static_assert also requires the cast to work in a constant expression.
  static_assert(fill::bit_cast<std::uint64_t>(-2.0) == 0xc000'0000'0000'0000u);
  const auto bytes = fill::make_unique_for_overwrite<char[]>(16);
  // The array's contents are indeterminate until written, so the last element is set before it is
  // read.
  bytes[15] = 'x';
  EXPECT_EQ(bytes[15], 'x');
}

}  // namespace
}  // namespace cavmap
