#include "runtime/free_form_read.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "runtime/fatal_failure.h"
#include "runtime/line_read.h"
#include "temp_stream.h"

namespace cavmap {
namespace {

constexpr double kept = 99;  // every variable holds this before the read
constexpr const char* none = nullptr;

struct ListCase {
  const char* input;
  const char* kinds;  // one letter per variable: i integer, r real
  std::vector<double> expected;
  ReadOutcome outcome;
  const char* word;              // of the outcome; none when done
  const char* next_line = none;  // what a line read finds after the read, when checked
};

// For a real the expectation is the double literal rounded to float: nearest double,
// then nearest float, the rule the read follows.
const ListCase list_cases[] = {
    {" -1 \n", "i", {-1}, ReadOutcome::done, none},
    {"\n\n  5\n", "i", {5}, ReadOutcome::done, none},
    {"1\t2\n", "ii", {1, 2}, ReadOutcome::done, none},
    {",\n", "i", {kept}, ReadOutcome::done, none},
    {"/\n", "i", {kept}, ReadOutcome::done, none},
    {"5/ 6\nnext\n", "ii", {5, kept}, ReadOutcome::done, none, "next"},
    {"5,,6\n", "iii", {5, kept, 6}, ReadOutcome::done, none},
    {"5,\n6\n", "ii", {5, 6}, ReadOutcome::done, none},
    {"2*7\n", "ii", {7, 7}, ReadOutcome::done, none},
    {"2*7,3\n", "iii", {7, 7, 3}, ReadOutcome::done, none},
    {"3*\n", "iii", {kept, kept, kept}, ReadOutcome::done, none},
    {"3*,5\n", "iiii", {kept, kept, kept, 5}, ReadOutcome::done, none},
    {"3*7\nnext\n", "i", {7}, ReadOutcome::done, none, "next"},
    {"3000000000\n", "i", {2147483647}, ReadOutcome::done, none},
    {"-3000000000\n", "i", {-2147483648.0}, ReadOutcome::done, none},
    {"007 +5\n", "ii", {7, 5}, ReadOutcome::done, none},
    {"12-1\n", "i", {1}, ReadOutcome::done, none},
    {"1.0\n", "i", {kept}, ReadOutcome::bad_input, "invalid integer"},
    {"1e5\n", "i", {kept}, ReadOutcome::bad_input, "invalid integer"},
    {"abc\n", "i", {kept}, ReadOutcome::bad_input, "invalid number"},
    {"abc\n", "r", {kept}, ReadOutcome::bad_input, "invalid number"},
    {"+ 5\n", "i", {kept}, ReadOutcome::bad_input, "invalid number"},
    {"3*abc\n", "i", {kept}, ReadOutcome::bad_input, "invalid number"},
    {"*5\n", "i", {kept}, ReadOutcome::bad_input, "bad repetition count"},
    {"0*5\n", "i", {kept}, ReadOutcome::bad_input, "bad repetition count"},
    {"-2*5\n", "i", {kept}, ReadOutcome::bad_input, "bad repetition count"},
    {"1e\n", "r", {kept}, ReadOutcome::bad_input, "exponent field"},
    {"1.5-\n", "r", {kept}, ReadOutcome::bad_input, "exponent field"},
    {"1e100000000\n", "r", {kept}, ReadOutcome::bad_input, "exponent field"},
    {"0.5cm\nnext\n", "r", {0.5}, ReadOutcome::done, none, "next"},
    {"0.5cm\n", "rr", {0.5, kept}, ReadOutcome::bad_input, "invalid number"},
    {"5e-1 5d-1 5E-1 5D-1 .5\n", "rrrrr", {0.5, 0.5, 0.5, 0.5, 0.5}, ReadOutcome::done, none},
    {"1.5-3 1.5+3 5. 0.000123e2\n", "rrrr", {0.0015, 1500, 5, 0.0123}, ReadOutcome::done, none},
    {"1.2345678E+03\n", "r", {1.2345678E+03}, ReadOutcome::done, none},
    {"1e39 1e-50\n", "rr", {HUGE_VAL, 0}, ReadOutcome::done, none},
    // Above the float halfway point between 1 and the next float, but nearer to that
    // halfway point as a double than to any other double: the double rounds to even.
    {"1.00000005960464477539062501\n", "r", {1.0}, ReadOutcome::done, none},
    // The exact value lies just above a double halfway point and would round up to
    // 1 + 2^-23; cut to 40 significant digits it lies below it and gives 1.
    {"1.000000059604644886412927462515654042363166809082031251\n",
     "r",
     {1.0},
     ReadOutcome::done,
     none},
    {"1 2 3.5\n4.5 5.5 6.5\n7.5 8.5 9.5 10.5 junk\nnext\n",
     "iirrrrrrr",
     {1, 2, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5},
     ReadOutcome::done,
     none,
     "next"},
    {"1 2 3\nnext\n", "i", {1}, ReadOutcome::done, none, "next"},
    {"1 2\n", "iii", {1, 2, kept}, ReadOutcome::end_of_input, "list in"},
    {"1 2", "iii", {1, 2, kept}, ReadOutcome::end_of_input, "list in"},
    {"", "i", {kept}, ReadOutcome::end_of_input, "list in"},
    {"7", "i", {7}, ReadOutcome::end_of_input, "list in"},
};

struct Variables {
  explicit Variables(const char* kinds) {
    for (const char* k = kinds; *k != '\0'; ++k) {
      integers.push_back(static_cast<std::int32_t>(kept));
      reals.push_back(static_cast<float>(kept));
    }
    for (std::size_t i = 0; kinds[i] != '\0'; ++i) {
      if (kinds[i] == 'i') {
        list.emplace_back(integers[i]);
      } else {
        list.emplace_back(reals[i]);
      }
    }
  }
  std::vector<std::int32_t> integers;
  std::vector<float> reals;
  std::vector<ListVariable> list;
};

void expect_values(const ListCase& c, const Variables& v) {
  for (std::size_t i = 0; i < c.expected.size(); ++i) {
    if (c.kinds[i] == 'i') {
      EXPECT_EQ(v.integers[i], static_cast<std::int32_t>(c.expected[i])) << "variable " << i;
    } else {
      EXPECT_EQ(v.reals[i], static_cast<float>(c.expected[i])) << "variable " << i;
    }
  }
}

TEST(FreeFormRead, ReadsEveryCaseOfTheTable) {
  for (const std::size_t buffer_size : {std::size_t{1}, std::size_t{1} << 16}) {
    for (const ListCase& c : list_cases) {
      SCOPED_TRACE(testing::Message() << "input \"" << c.input << "\" buffer " << buffer_size);
      TempFileStream file(c.input, buffer_size);
      TransferState transfer;
      Variables v(c.kinds);
      const ReadResult result = read_list(file.stream(), transfer, v.list);
      EXPECT_EQ(result.outcome, c.outcome);
      if (c.word == none) {
        EXPECT_EQ(result.word, nullptr);
      } else {
        ASSERT_NE(result.word, nullptr);
        EXPECT_STREQ(result.word, c.word);
      }
      expect_values(c, v);
      EXPECT_EQ(transfer.format, "list io");
      EXPECT_EQ(transfer.direction, Direction::reading);
      if (c.next_line != none) {
        EXPECT_EQ(read_line_or_fail(file.stream(), transfer, 4), c.next_line);
      }
    }
  }
}

TEST(FreeFormRead, NegativeZeroKeepsItsSign) {
  TempFileStream file("-0.0 0.0 -0\n");
  TransferState transfer;
  float negative = 1.0f;
  float positive = -1.0f;
  std::int32_t integer = 1;
  EXPECT_EQ(read_list_or_fail(file.stream(), transfer, {negative, positive, integer}), 3);
  EXPECT_EQ(negative, 0.0f);
  EXPECT_TRUE(std::signbit(negative));
  EXPECT_FALSE(std::signbit(positive));
  EXPECT_EQ(integer, 0);
}

TEST(FreeFormRead, FailingReadReportsWordReasonAndStream) {
  struct Fault {
    const char* input;
    const char* word;
    const char* reason;
  };
  const Fault faults[] = {
      {"abc\n", "invalid number", "incomprehensible list input"},
      {"1.0\n", "invalid integer", "read unexpected character"},
      {"*5\n", "bad repetition count", "incomprehensible list input"},
      {"12-\n", "exponent field", "incomprehensible list input"},
      {"\n\n", "list in", "end of file"},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.input);
    TempFileStream file(f.input, 1 << 16, unit::console_input);
    TransferState transfer;
    std::int32_t side = 0;
    try {
      read_list_or_fail(file.stream(), transfer, {side});
      ADD_FAILURE() << "no failure";
    } catch (const FatalFailure& failure) {
      EXPECT_EQ(failure.word(), f.word);
      EXPECT_EQ(failure.reason(), f.reason);
      EXPECT_EQ(failure.unit(), unit::console_input);
      EXPECT_EQ(transfer.format, "list io");
      EXPECT_EQ(transfer.direction, Direction::reading);
      EXPECT_EQ(transfer.unit, unit::console_input);
    }
  }
}

TEST(FreeFormRead, CountsOnlyTheVariablesThatReceivedAValue) {
  TempFileStream file("3*,2*4\n");
  TransferState transfer;
  std::int32_t a = 0, b = 0, c = 0, d = 0, e = 0;
  EXPECT_EQ(read_list_or_fail(file.stream(), transfer, {a, b, c, d, e}), 2);
  EXPECT_EQ(d, 4);
  EXPECT_EQ(e, 4);
}

// The last value of the file has no line end: the read with an end branch reports the end
// although the value was stored; the read without one goes on, and only the next read on
// the stream meets the end, at its start.
TEST(FreeFormRead, EndAfterTheLastValueFailsOnlyTheNextRead) {
  TransferState transfer;
  {
    TempFileStream file("1 2");
    std::int32_t a = 0, b = 0;
    EXPECT_EQ(read_list(file.stream(), transfer, {a, b}).outcome, ReadOutcome::end_of_input);
    EXPECT_EQ(b, 2);
  }
  TempFileStream file("1 2");
  std::int32_t a = 0, b = 0;
  EXPECT_EQ(read_list_or_fail(file.stream(), transfer, {a, b}), 2);
  EXPECT_EQ(b, 2);
  EXPECT_TRUE(file.stream().end_flag());
  const ReadResult next = read_list(file.stream(), transfer, {a});
  EXPECT_EQ(next.outcome, ReadOutcome::end_of_input);
  EXPECT_STREQ(next.word, "read start");
  EXPECT_THROW(read_list_or_fail(file.stream(), transfer, {a}), FatalFailure);
}

// A value that stops one short of the variables it should fill leaves the others alone,
// and the end is not taken for a repeat.
TEST(FreeFormRead, EndInsideARepeatIsEndOfInput) {
  TempFileStream file("2*5");
  TransferState transfer;
  std::int32_t a = 0, b = 0;
  EXPECT_EQ(read_list(file.stream(), transfer, {a, b}).outcome, ReadOutcome::end_of_input);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 0);
}

TEST(FreeFormRead, IntegersSaturateAtTheEndsOfTheRange) {
  TempFileStream file("2147483647 2147483648 -2147483648 -2147483649 3+9 -39-1\n");
  TransferState transfer;
  std::int32_t a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
  EXPECT_EQ(read_list_or_fail(file.stream(), transfer, {a, b, c, d, e, f}), 6);
  EXPECT_EQ(a, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(b, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(c, std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(d, std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(e, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(f, -3);  // truncated toward zero
}

// The library's correctly rounded conversion is the oracle: nearest double, then nearest
// float, over numbers of every length up to 40 digits and exponents far beyond the range.
TEST(FreeFormRead, RealsAgreeWithAnExactConversionOverManyNumbers) {
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> length(0, 20);
  std::uniform_int_distribution<int> wide_exponent(-340, 340);
  std::uniform_int_distribution<int> narrow_exponent(-40, 40);
  std::vector<std::string> numbers;
  std::string text;
  std::uniform_real_distribution<float> mantissa(1.0f, 2.0f);
  std::uniform_int_distribution<int> binary_exponent(-125, 126);
  std::uniform_int_distribution<int> precision(8, 39);
  for (int i = 0; i < 10000; ++i) {
    // Near a point halfway between two floats, where rounding twice must round the same
    // way as the exact conversion does.
    const float below = std::ldexp(mantissa(random), binary_exponent(random));
    const double halfway = (static_cast<double>(below) + std::nextafter(below, HUGE_VALF)) / 2.0;
    char printed[64];
    std::snprintf(printed, sizeof printed, "%.*E", precision(random), halfway);
    numbers.push_back(printed);
    text += numbers.back() + "\n";
  }
  for (int i = 0; i < 20000; ++i) {
    std::string number = random() % 2 ? "-" : "";
    const int whole = length(random);
    const int fraction = whole == 0 ? 1 + length(random) : length(random);
    for (int d = 0; d < whole; ++d) number += static_cast<char>('0' + digit(random));
    if (fraction > 0) number += '.';
    for (int d = 0; d < fraction; ++d) number += static_cast<char>('0' + digit(random));
    if (random() % 2) {
      const int exponent = random() % 4 ? narrow_exponent(random) : wide_exponent(random);
      number += 'E' + std::to_string(exponent);
    }
    numbers.push_back(number);
    text += number + "\n";
  }
  TempFileStream file(text);
  TransferState transfer;
  for (const std::string& number : numbers) {
    float value = 1.0f;
    ASSERT_EQ(read_list(file.stream(), transfer, {value}).outcome, ReadOutcome::done);
    const float expected = static_cast<float>(std::strtod(number.c_str(), nullptr));
    ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0)
        << number << " read as " << value << ", expected " << expected;
  }
}

// Records of several values, as a field table has them, separated by runs of blanks, tabs,
// commas and line ends, read through buffers of many sizes: wherever a number, its exponent
// or the separator after it is cut by the end of the bytes read ahead, every value must be
// the exact conversion's, and the next record must start where it should.
TEST(FreeFormRead, RecordsReadTheSameWhereverTheReadBufferEnds) {
  std::mt19937 random(8);
  std::uniform_int_distribution<int> digit(0, 9);
  const char* const separators[] = {" ", "  ", "\t", " , ", ",", "\n  ", " \t "};
  const char* const exponents[] = {"", "", "E+01", "e-3", "D2", "d+00", "E-22", "E-310"};
  std::string text;
  std::vector<std::vector<std::string>> records;
  for (int r = 0; r < 400; ++r) {
    std::vector<std::string> record;
    std::string line = "   " + std::to_string(r);  // an integer first, as node numbers are
    record.push_back(std::to_string(r));
    for (int v = 0; v < 6; ++v) {
      std::string number = random() % 3 == 0 ? "-" : "";
      const int whole = static_cast<int>(random() % 4);
      for (int d = 0; d < whole; ++d) number += static_cast<char>('0' + digit(random));
      number += '.';
      const int fraction = 1 + static_cast<int>(random() % 18);
      for (int d = 0; d < fraction; ++d) number += static_cast<char>('0' + digit(random));
      number += exponents[random() % std::size(exponents)];
      line += separators[random() % std::size(separators)] + number;
      record.push_back(number);
    }
    text += line + "   trailing words\n";
    records.push_back(record);
  }
  for (const std::size_t buffer_size : {std::size_t{3}, std::size_t{17}, std::size_t{64},
                                        std::size_t{1000}, std::size_t{1} << 16}) {
    SCOPED_TRACE(testing::Message() << "buffer " << buffer_size);
    TempFileStream file(text, buffer_size);
    TransferState transfer;
    for (const std::vector<std::string>& record : records) {
      std::int32_t node = -1;
      float values[6] = {};
      ASSERT_EQ(read_list(file.stream(), transfer,
                          {node, values[0], values[1], values[2], values[3], values[4], values[5]})
                    .outcome,
                ReadOutcome::done);
      ASSERT_EQ(node, std::atoi(record[0].c_str()));
      for (int v = 0; v < 6; ++v) {
        std::string oracle = record[v + 1];
        for (char& c : oracle) {
          if (c == 'D' || c == 'd') c = 'E';
        }
        const float expected = static_cast<float>(std::strtod(oracle.c_str(), nullptr));
        ASSERT_EQ(std::memcmp(&values[v], &expected, sizeof expected), 0)
            << record[v + 1] << " read as " << values[v] << ", expected " << expected;
      }
    }
  }
}

}  // namespace
}  // namespace cavmap
