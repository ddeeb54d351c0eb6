#include "json/json_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <string_view>

#include "json/json_value.h"
#include "json/utf8_text.h"

namespace cavmap {
namespace {

// The significant digits of a decimal, without leading or trailing zeros.
std::string significant_digits(const std::string& text) {
  std::string digits;
  for (const char c : text.substr(0, text.find_first_of("eE"))) {
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  digits.erase(0, digits.find_first_not_of('0'));
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  return digits.empty() ? "0" : digits;
}

// The shortest digits that read back, as the C++ library's own conversion finds them: an
// oracle made independently of the conversion under test.
std::string shortest_digits(float value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
  return significant_digits(std::string(text, result.ptr));
}

// JSON's number: an optional minus, an integer part without leading zeros, an optional
// fraction and an optional exponent.
bool is_json_number(std::string_view text) {
  const auto digits = [&text]() {
    std::size_t count = 0;
    while (count < text.size() && text[count] >= '0' && text[count] <= '9') ++count;
    text.remove_prefix(count);
    return count;
  };
  if (text.starts_with('-')) text.remove_prefix(1);
  if (text.starts_with('0')) {
    text.remove_prefix(1);
  } else if (digits() == 0) {
    return false;
  }
  if (text.starts_with('.')) {
    text.remove_prefix(1);
    if (digits() == 0) return false;
  }
  if (text.starts_with('e') || text.starts_with('E')) {
    text.remove_prefix(1);
    if (text.starts_with('+') || text.starts_with('-')) text.remove_prefix(1);
    if (digits() == 0) return false;
  }
  return text.empty();
}

void expect_shortest_json_real(float value) {
  const std::string text = json_real(value);
  ASSERT_TRUE(is_json_number(text)) << text;
  const float back = std::strtof(text.c_str(), nullptr);
  ASSERT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(value))
      << text << " reads back as another value";
  ASSERT_EQ(significant_digits(text).size(), shortest_digits(value).size())
      << text << " is not the shortest decimal of " << shortest_digits(value);
}

TEST(JsonReal, WritesTheShortestDecimalThatReadsBack) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {0.0f, "0"},
      {-0.0f, "-0"},
      {0.95f, "0.95"},
      {-12.5f, "-12.5"},
      {0.1f, "0.1"},
      {20.0f, "20"},
      {0.0001f, "0.0001"},
      {1.0e-5f, "1e-05"},
      {1.0e10f, "10000000000"},
      {1.0e16f, "1e+16"},
      {123456789.0f, "123456790"},
      {150579.0f, "150579"},
      {std::numeric_limits<float>::max(), "3.4028235e+38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      // Next to a power of two the nearest decimal of eight digits misses, and the next one
      // up reads back: nine digits would not be the shortest.
      {std::bit_cast<float>(std::uint32_t{0x0f80'0000}), "1.2621775e-29"},
  };
  for (const Case& c : cases) EXPECT_EQ(json_real(c.value), c.text) << c.text;
}

TEST(JsonReal, ValuesThatAreNotFiniteAreNull) {
  EXPECT_EQ(json_real(std::numeric_limits<float>::infinity()), "null");
  EXPECT_EQ(json_real(-std::numeric_limits<float>::infinity()), "null");
  EXPECT_EQ(json_real(std::numeric_limits<float>::quiet_NaN()), "null");
  EXPECT_EQ(json_real_or_null(std::nullopt), "null");
  EXPECT_EQ(json_real_or_null(402.5f), "402.5");
}

// Every power of two and its neighbours, where the decimals that read back lie unevenly
// around the value, and many values of random bits.
TEST(JsonReal, EveryFormReadsBackAndIsTheShortest) {
  for (std::uint32_t exponent = 0; exponent < 255; ++exponent) {
    for (std::int32_t step = -2; step <= 2; ++step) {
      const auto bits =
          static_cast<std::uint32_t>(static_cast<std::int64_t>(exponent << 23) + step);
      for (const std::uint32_t sign : {0u, 0x8000'0000u}) {
        const float value = std::bit_cast<float>((bits & 0x7fff'ffffu) | sign);
        if (std::isfinite(value)) expect_shortest_json_real(value);
      }
    }
  }
  std::mt19937 random(5);
  for (int i = 0; i < 200'000; ++i) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (std::isfinite(value)) expect_shortest_json_real(value);
  }
}

TEST(JsonString, EscapesWhatJsonMustAndKeepsUtf8) {
  struct Case {
    std::string text;
    const char* json;
  };
  const Case cases[] = {
      {"tm011.txt", R"("tm011.txt")"},
      {"my cav.txt", R"("my cav.txt")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {std::string("tab\there\nnul") + '\0' + "\x1f", R"("tab\u0009here\u000anul\u0000\u001f")"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
       "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
      // Latin-1, a stray continuation byte, an overlong slash, a surrogate, a cut sequence:
      // each byte the surrogate escape of its own.
      {"caf\xe9.txt", R"("caf\udce9.txt")"},
      {"\x80x", R"("\udc80x")"},
      {"\xc0\xaf", R"("\udcc0\udcaf")"},
      {"\xed\xa0\x80", R"("\udced\udca0\udc80")"},
      {"\xe2\x82", R"("\udce2\udc82")"},
      {"\xff\xfe\xc3\xa9", "\"\\udcff\\udcfe\xc3\xa9\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(json_string(c.text), c.json) << c.json;
    // The check's JSON quotes its strings with the same escaper.
    EXPECT_EQ(json_text(JsonValue::of(c.text), 0), c.json) << c.json;
  }
  EXPECT_EQ(json_string_or_null(std::nullopt), "null");
}

// Any bytes at all, UTF-8 or not, written and read again are the same bytes, and what is
// written is always UTF-8: short runs of random bytes, weighted towards the bytes that make
// and break UTF-8 sequences.
TEST(JsonString, AnyBytesReadBackAsTheyWereAndTheTextIsUtf8) {
  const unsigned char interesting[] = {'a',  '"',  '\\', 0x00, 0x1f, 0x7f, 0x80, 0xbf, 0xc0, 0xc2,
                                       0xdf, 0xe0, 0xed, 0xef, 0xf0, 0xf4, 0xf5, 0xff, 0xa0, 0x9f};
  std::mt19937 random(32);
  for (int i = 0; i < 100'000; ++i) {
    std::string bytes(random() % 12, '\0');
    for (char& c : bytes) {
      c = static_cast<char>(random() % 2 ? interesting[random() % sizeof interesting]
                                         : static_cast<unsigned char>(random()));
    }
    const std::string written = json_string(bytes);
    ASSERT_TRUE(is_utf8(written)) << written;
    const JsonRead read = read_json(written);
    ASSERT_TRUE(read.value) << written << ": " << read.fault;
    ASSERT_EQ(read.value->text, bytes) << written;
  }
}

TEST(ShownAsText, AByteThatIsNotUtf8ReadsAsItsHexAndUtf8StaysAsItIs) {
  const struct {
    std::string bytes;
    const char* shown;
  } cases[] = {
      {"tm011.txt", "tm011.txt"},
      {"caf\xc3\xa9 \xe2\x82\xac.txt", "caf\xc3\xa9 \xe2\x82\xac.txt"},
      {"caf\xe9.txt", "caf\\xE9.txt"},
      {"a\x80-", "a\\x80-"},
      {"\xed\xa0\x80\xc3\xa9", "\\xED\\xA0\\x80\xc3\xa9"},
      {"cut \xe2\x82", "cut \\xE2\\x82"},
  };
  for (const auto& c : cases) EXPECT_EQ(shown_as_text(c.bytes), c.shown) << c.shown;
}

}  // namespace
}  // namespace cavmap
