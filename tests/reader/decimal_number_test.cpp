#include "reader/decimal_number.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace cavmap {
namespace {

TEST(DecimalNumber, ReadsTheFreeFormSyntax) {
  const struct {
    const char* text;
    float value;
  } numbers[] = {{"1.5D2", 150.0f}, {"2.5-1", 0.25f}, {"+3", 3.0f},       {"-4e0", -4.0f},
                 {".5", 0.5f},      {"5.", 5.0f},     {"1.5E+01", 15.0f}, {"-0.0", -0.0f}};
  for (const auto& number : numbers) {
    const auto parsed = DecimalNumber::parse(number.text);
    ASSERT_TRUE(parsed) << number.text;
    EXPECT_EQ(parsed->nearest_float(), number.value) << number.text;
    EXPECT_EQ(std::signbit(parsed->nearest_float()), std::signbit(number.value)) << number.text;
  }
  for (const char* text : {"", ".", "-", "1.5E", "1.5e+", "0.5cm", "1,2", "n/a", "1.2.3", "1*2"}) {
    EXPECT_FALSE(DecimalNumber::parse(text)) << text;
  }
  EXPECT_TRUE(DecimalNumber::parse("42")->is_integer());
  EXPECT_FALSE(DecimalNumber::parse("42.")->is_integer());
  EXPECT_FALSE(DecimalNumber::parse("42E0")->is_integer());
}

// Just above the midpoint between 1 and the next float: a conversion through the nearest
// double lands on the midpoint and then rounds to even, down to 1; one rounding goes up.
TEST(DecimalNumber, RoundsOnceToSinglePrecision) {
  const auto number = DecimalNumber::parse("1.000000059604644775390625000000001");
  ASSERT_TRUE(number);
  EXPECT_EQ(number->nearest_float(), std::nextafter(1.0f, 2.0f));
  EXPECT_EQ(static_cast<float>(number->nearest_double()), 1.0f);
}

TEST(DecimalNumber, MillimetresBecomeTheNearestCentimetres) {
  for (const char* mm : {"64", "0.3", "104.865", "58.782", "94.4715", "1.05"}) {
    const auto number = DecimalNumber::parse(mm);
    ASSERT_TRUE(number);
    // The decimal over ten, rounded once: compared with the library's own conversion of the
    // same decimal written with the point moved.
    std::string moved = std::string(mm) + "E-1";
    EXPECT_EQ(number->nearest_float(-1), std::stof(moved)) << mm;
  }
}

// Tokens of any length round once, as their shortest forms do.
TEST(DecimalNumber, LongTokensRoundAsTheirShortForms) {
  const std::string zeros(5000, '0');
  const struct {
    std::string long_form;
    const char* short_form;
  } cases[] = {
      {"20." + zeros, "20."},
      {zeros + "20", "20"},
      {"-" + zeros + "20." + zeros + "E-" + zeros + "1", "-2.0"},
      {"0." + zeros + "15E5001", "1.5"},
      {"15" + zeros + "E-5001", "1.5"},
      // The midpoint between 1 and the next float rounds to even, however many zeros follow
      // it; a nonzero digit far beyond it rounds up, as one just after it does.
      {"1.000000059604644775390625" + zeros, "1.000000059604644775390625"},
      {"1.000000059604644775390625" + zeros + "1", "1.0000000596046447753906251"},
  };
  for (const auto& c : cases) {
    const auto long_number = DecimalNumber::parse(c.long_form);
    const auto short_number = DecimalNumber::parse(c.short_form);
    ASSERT_TRUE(long_number) << c.short_form;
    ASSERT_TRUE(short_number) << c.short_form;
    EXPECT_EQ(long_number->nearest_float(), short_number->nearest_float()) << c.short_form;
    EXPECT_EQ(long_number->nearest_float(-1), short_number->nearest_float(-1)) << c.short_form;
    EXPECT_EQ(long_number->is_integer(), short_number->is_integer()) << c.short_form;
  }
  EXPECT_EQ(DecimalNumber::parse(zeros + "42")->integer(), 42);
  EXPECT_EQ(DecimalNumber::parse("1" + zeros)->integer(), std::numeric_limits<std::int64_t>::max());
}

// The C library's conversion of the whole text is the oracle: on midpoints between neighbouring
// floats and doubles, written out exactly and then padded with zeros, with a last nonzero
// digit far out, or cut short, the kept digits must round the same way.
TEST(DecimalNumber, RoundsLikeTheWholeTextOnMidpointsOfAnyLength) {
  std::mt19937_64 random(16);
  char text[2048];
  const std::string zeros(1500, '0');
  for (int n = 0; n < 3000; ++n) {
    const bool in_float = n % 2 == 0;
    const double a = std::ldexp(std::uniform_real_distribution<double>(1.0, 2.0)(random),
                                in_float ? std::uniform_int_distribution<int>(-149, 126)(random)
                                         : std::uniform_int_distribution<int>(-1074, 1022)(random));
    long double midpoint;
    if (in_float) {
      const auto f = static_cast<float>(a);
      midpoint = (static_cast<long double>(f) +
                  std::nextafter(f, std::numeric_limits<float>::infinity())) /
                 2;
    } else {
      midpoint = (static_cast<long double>(a) +
                  std::nextafter(a, std::numeric_limits<double>::infinity())) /
                 2;
    }
    // Exact: a binary fraction of 65 bits or fewer has at most that many significant decimal
    // digits after the leading ones, and 1100 are asked for.
    std::snprintf(text, sizeof text, "%.1100Le", midpoint);
    std::string exact = text;
    const std::size_t mark = exact.find('e');
    const std::string mantissa = exact.substr(0, mark);
    const std::string exponent = exact.substr(mark);
    for (const std::string& variant :
         {mantissa + zeros + exponent, mantissa + zeros + "1" + exponent,
          mantissa.substr(0, mantissa.size() - 700 + n % 600) + exponent}) {
      const auto number = DecimalNumber::parse(variant);
      ASSERT_TRUE(number) << variant;
      EXPECT_EQ(number->nearest_float(), std::strtof(variant.c_str(), nullptr)) << variant;
      EXPECT_EQ(number->nearest_double(), std::strtod(variant.c_str(), nullptr)) << variant;
    }
  }
}

// Short numbers, as the tables write them, are scaled exactly where one rounding allows it;
// the C library's conversion of the same text is the oracle, over random digits and
// exponents on both sides of the short path's limits.
TEST(DecimalNumber, ShortNumbersRoundAsTheCLibraryDoes) {
  std::mt19937_64 random(22);
  char text[64];
  for (int n = 0; n < 400000; ++n) {
    const int digits = std::uniform_int_distribution<int>(1, 17)(random);
    const int exponent = std::uniform_int_distribution<int>(-30, 30)(random);
    std::string mantissa;
    for (int i = 0; i < digits; ++i) {
      mantissa.push_back(static_cast<char>('0' + std::uniform_int_distribution<int>(0, 9)(random)));
    }
    std::snprintf(text, sizeof text, "%s%s.%sE%d", n % 2 ? "-" : "", mantissa.substr(0, 1).c_str(),
                  mantissa.substr(1).c_str(), exponent);
    const auto number = DecimalNumber::parse(text);
    ASSERT_TRUE(number) << text;
    ASSERT_EQ(number->nearest_float(), std::strtof(text, nullptr)) << text;
    ASSERT_EQ(number->nearest_double(), std::strtod(text, nullptr)) << text;
  }
}

// Fifteen digits whose nearest double lies on the midpoint between two floats: rounding that
// double again would go to the even float, where the decimal itself may lie nearer the other.
TEST(DecimalNumber, ShortNumbersOnAFloatMidpointRoundOnce) {
  std::mt19937_64 random(24);
  char text[64];
  int rounded_twice_would_differ = 0;
  for (int n = 0; n < 200000; ++n) {
    const float below = std::ldexp(std::uniform_real_distribution<float>(1.0f, 2.0f)(random),
                                   std::uniform_int_distribution<int>(40, 120)(random));
    const double midpoint =
        (static_cast<double>(below) +
         static_cast<double>(std::nextafter(below, std::numeric_limits<float>::infinity()))) /
        2;
    std::snprintf(text, sizeof text, "%.14E", midpoint);
    if (std::strtod(text, nullptr) != midpoint) continue;
    const auto number = DecimalNumber::parse(text);
    ASSERT_TRUE(number) << text;
    ASSERT_EQ(number->nearest_float(), std::strtof(text, nullptr)) << text;
    if (std::strtof(text, nullptr) != static_cast<float>(midpoint)) ++rounded_twice_would_differ;
  }
  EXPECT_GT(rounded_twice_would_differ, 100);
}

}  // namespace
}  // namespace cavmap
