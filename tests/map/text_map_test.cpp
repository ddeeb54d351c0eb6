#include "map/text_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace cavmap {
namespace {

std::string field_of(float value) {
  char field[13];
  format_fixed_field(value, field);
  return std::string(field, sizeof field);
}

// An independent reference for finite values: glibc's "%.7f" on the widened value is exact,
// with ties to even, but keeps the minus of a negative value that rounds to zero.
std::string reference_field(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.7f", static_cast<double>(value));
  std::string digits = text;
  if (digits[0] == '-' && digits.find_first_not_of("-0.") == std::string::npos) digits.erase(0, 1);
  if (digits.size() > 13) return std::string(13, '*');
  return std::string(13 - digits.size(), ' ') + digits;
}

float from_bits(std::uint32_t bits) {
  return std::bit_cast<float>(bits);
}
std::uint32_t bits_of(float value) {
  return std::bit_cast<std::uint32_t>(value);
}

// Compares a batch of values with the reference; reports the first few disagreements only,
// so that a systematic fault does not bury the output.
template <typename NextValue>
void expect_batch_matches_reference(int count, NextValue next_value) {
  int mismatches = 0;
  for (int n = 0; n < count; ++n) {
    const float value = next_value();
    const std::string expected = reference_field(value);
    const std::string actual = field_of(value);
    if (actual != expected && ++mismatches <= 10) {
      ADD_FAILURE() << "value " << std::hexfloat << value << " (bits " << std::hex << bits_of(value)
                    << "): got \"" << actual << "\", expected \"" << expected << "\"";
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(TextMapField, WritesTheDocumentedExamples) {
  struct Case {
    float value;
    const char* field;
  };
  const Case cases[] = {
      {0.5f, "    0.5000000"},
      {-0.5f, "   -0.5000000"},
      {0.1f, "    0.1000000"},
      {1.0f, "    1.0000000"},
      {0.0f, "    0.0000000"},
      {-0.0f, "    0.0000000"},  // a negative zero loses its sign
      {-0.00000004f, "    0.0000000"},
      {-0.00000005f, "   -0.0000001"},
      {0.00390625f, "    0.0039062"},  // exact tie, rounds to the even digit
      {0.01171875f, "    0.0117188"},  // exact tie, rounds up to the even digit
      {3.14159265f, "    3.1415927"},
      {12345.678f, "12345.6777344"},
      {99999.99f, "99999.9921875"},  // the largest float below 100000 still fits
      {100000.0f, "*************"},
      {-9999.99f, "-9999.9902344"},
      {-9999.999f, "-9999.9990234"},  // the float nearest -10000 from above fits
      {-10000.0f, "*************"},
      {10000.0f, "10000.0000000"},
      {std::numeric_limits<float>::max(), "*************"},
      {-std::numeric_limits<float>::denorm_min(), "    0.0000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(field_of(c.value), c.field) << "value " << std::hexfloat << c.value;
  }
}

TEST(TextMapField, SpellsOutNonFiniteValues) {
  constexpr float infinity = std::numeric_limits<float>::infinity();
  EXPECT_EQ(field_of(infinity), "     Infinity");
  EXPECT_EQ(field_of(-infinity), "    -Infinity");
  EXPECT_EQ(field_of(std::numeric_limits<float>::quiet_NaN()), "          NaN");
  EXPECT_EQ(field_of(-std::numeric_limits<float>::quiet_NaN()), "          NaN");
  EXPECT_EQ(field_of(from_bits(0x7f80'0001)), "          NaN");  // signalling, tiny payload
}

TEST(TextMapField, AgreesWithExactConversionOverTheWholeRangeThatFits) {
  // Random bit patterns from 1e-8 (below half a unit) up past 100000, either sign: every
  // binade in between is drawn about equally often.
  std::mt19937 random(20240611);
  std::uniform_int_distribution<std::uint32_t> magnitude(bits_of(1e-8f), bits_of(100000.0f) + 1000);
  expect_batch_matches_reference(
      1'200'000, [&] { return from_bits(magnitude(random) | (random() & 0x8000'0000)); });
}

TEST(TextMapField, AgreesWithExactConversionAtTheWidthLimits) {
  std::mt19937 random(7);
  std::uniform_int_distribution<std::int32_t> offset(-100'000, 100'000);
  expect_batch_matches_reference(200'000,
                                 [&] { return from_bits(bits_of(100000.0f) + offset(random)); });
  expect_batch_matches_reference(
      200'000, [&] { return from_bits((bits_of(10000.0f) + offset(random)) | 0x8000'0000); });
}

TEST(TextMapField, AgreesWithExactConversionOnTinyValues) {
  // Subnormals and the smallest normals, and the neighbourhood of half a unit, where a
  // negative value starts to keep its sign.
  std::mt19937 random(11);
  std::uniform_int_distribution<std::uint32_t> tiny(0, bits_of(2e-7f));
  expect_batch_matches_reference(
      100'000, [&] { return from_bits(tiny(random) | (random() & 0x8000'0000)); });
  std::uniform_int_distribution<std::int32_t> offset(-200'000, 200'000);
  expect_batch_matches_reference(200'000, [&] {
    return from_bits((bits_of(5e-8f) + offset(random)) | (random() & 0x8000'0000));
  });
}

TEST(TextMapField, ExactTiesRoundToTheEvenDigit) {
  // An odd multiple of 2^-8 lies exactly halfway between two multiples of 1e-7.
  std::mt19937 random(3);
  std::uniform_int_distribution<std::uint32_t> odd_count(0, (1u << 23) - 1);
  expect_batch_matches_reference(300'000, [&] {
    const float tie = std::ldexp(static_cast<float>(2 * odd_count(random) + 1), -8);
    return (random() & 1) != 0 ? -tie : tie;
  });
}

TEST(TextMapLine, HoldsSixFieldsOfFourteenCharactersAndALineFeed) {
  const MapRecord record{0.3f, 0.4f, 1.0f, -1.2f, 0.9f, 0.0f};
  char line[text_map_line_size + 2];
  std::fill(std::begin(line), std::end(line), '#');
  format_text_map_line(record, line + 1);

  EXPECT_EQ(
      std::string(line + 1, text_map_line_size),
      "     0.3000000     0.4000000     1.0000000    -1.2000000     0.9000000     0.0000000\n");
  EXPECT_EQ(line[0], '#');  // nothing written outside the line
  EXPECT_EQ(line[text_map_line_size + 1], '#');
}

// Lines are formed six fields at a time where the processor allows it; every line must be its
// six fields as the field writer gives them, whatever the mix: fitting and unfitting values,
// zeros of both signs, values at the width limits and about half a unit, the non-finite.
TEST(TextMapLine, EveryLineIsItsSixFields) {
  std::mt19937 random(85);
  std::uniform_int_distribution<std::uint32_t> fitting(0, bits_of(100000.0f) + 1000);
  std::uniform_int_distribution<std::int32_t> near(-3, 3);
  const float specials[] = {0.0f,
                            -0.0f,
                            5e-8f,
                            -5e-8f,
                            9.9999999f,
                            -9999.999f,
                            -10000.0f,
                            99999.99f,
                            100000.0f,
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::quiet_NaN()};
  auto component = [&]() -> float {
    const std::uint32_t kind = random() % 16;
    if (kind == 0) return specials[random() % std::size(specials)];
    if (kind == 1) {
      const float special = specials[random() % std::size(specials)];
      return from_bits(bits_of(special) + static_cast<std::uint32_t>(near(random)));
    }
    return from_bits(fitting(random) | (random() & 0x8000'0000));
  };
  // Besides the random values, every group of four digits in both places it can take: the
  // last four decimals (k units of 1e-7) and the four digits before them (k x 1e-3).
  std::vector<float> every_group;
  for (int k = 0; k < 10000; ++k) {
    every_group.push_back(static_cast<float>(k * 1e-7));
    every_group.push_back(-static_cast<float>(k * 1e-3 + 5e-5));
  }
  std::size_t next_group = 0;
  auto next_component = [&] {
    return next_group < every_group.size() ? every_group[next_group++] : component();
  };
  int mismatches = 0;
  for (int n = 0; n < 1'000'000 && mismatches < 10; ++n) {
    const MapRecord record{next_component(), next_component(), next_component(),
                           next_component(), next_component(), next_component()};
    char line[text_map_line_size];
    format_text_map_line(record, line);
    std::string expected;
    for (const float value : {record.EX, record.EY, record.EZ, record.BX, record.BY, record.BZ}) {
      expected += ' ' + field_of(value);
    }
    expected += '\n';
    if (std::string(line, sizeof line) != expected) {
      ++mismatches;
      ADD_FAILURE() << "got      \"" << std::string(line, sizeof line) << "\"\nexpected \""
                    << expected << "\"";
    }
  }
}

}  // namespace
}  // namespace cavmap
