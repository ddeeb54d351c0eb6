/*
 * Checks how build_console_line turns a list of LineItem values into console text ending in a line
 * end. The static assertions settle which types may become an item; the tests then compare exact
 * text, first for single items, then for joined ones and for items that come near column 80.
 */
#include "console/line_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

namespace cavmap {
namespace {

// Every real item is a deliberate float, every integer a 32-bit one.
static_assert(std::is_convertible_v<const char*, LineItem>);
static_assert(std::is_convertible_v<std::string, LineItem>);
static_assert(std::is_convertible_v<std::string_view, LineItem>);
static_assert(std::is_convertible_v<std::int32_t, LineItem>);
static_assert(std::is_convertible_v<float, LineItem>);
// A double or a 64-bit integer has to be narrowed by the caller, in sight: 0.1f compiles as an
// item, 0.1 does not.
static_assert(!std::is_convertible_v<double, LineItem>);
static_assert(!std::is_convertible_v<std::int64_t, LineItem>);
static_assert(!std::is_convertible_v<std::size_t, LineItem>);

struct ItemCase {
  LineItem item;
  const char* added;  // the characters the item adds to an empty line
};

TEST(LineWriter, EachItemAddsItsCharacters) {
  // A real shows up to nine significant digits without trailing zeros, so 0.1f gives 0.100000001
  // and 1.0f gives "1.". A minus sign takes the place of the second blank, and negative zero loses
  // its sign.
  const ItemCase cases[] = {
      {1, " 1"},
      {-1, " -1"},
      {39, " 39"},
      {150579, " 150579"},
      {0, " 0"},
      {std::numeric_limits<std::int32_t>::min(), " -2147483648"},
      {19.5f, "  19.5"},
      {0.1f, "  0.100000001"},
      {0.95f, "  0.949999988"},
      {0.95f * 2.0f, "  1.89999998"},
      {-0.5f, " -0.5"},
      {1.0f, "  1."},
      {0.0f, "  0."},
      {-0.0f, "  0."},
      {150579.0f, "  150579."},
      {0.0001f, "  9.99999975E-05"},
      {1.0E10f, "  1.E+10"},
      {123456789.0f, "  123456792."},
      {1.5E-20f, "  1.49999995E-20"},
      {" ", "  "},
      {"Loading fields...", " Loading fields..."},
  };
  for (const ItemCase& c : cases) {
    EXPECT_EQ(build_console_line({c.item}), std::string(c.added) + "\n");
  }
}

TEST(LineWriter, NonFiniteRealKeepsThePlatformSpelling) {
  // Only the blanks, the sign and the missing decimal point are checked, since the word itself is
  // left to the platform.
  const std::string infinity = build_console_line({std::numeric_limits<float>::infinity()});
  EXPECT_EQ(infinity.substr(0, 2), "  ");
  EXPECT_EQ(infinity.find('.'), std::string::npos);
  const std::string minus = build_console_line({-std::numeric_limits<float>::infinity()});
  EXPECT_EQ(minus.substr(0, 2), " -");
  EXPECT_EQ(build_console_line({std::numeric_limits<float>::quiet_NaN()}).find('.'),
            std::string::npos);
}

TEST(LineWriter, TextsJoinWithoutBlanksAndNumbersBringTheirOwn) {
  const std::int32_t nr = 20;
  const std::int32_t nz = 100;
  // The text ends in a blank and the number brings another, hence two blanks before 20.
  EXPECT_EQ(build_console_line({"Logical Nr x Nz : ", nr, " x ", nz}),
            " Logical Nr x Nz :  20 x  100\n");
  EXPECT_EQ(build_console_line({"Input file:  ", std::string("cav.txt         ")}),
            " Input file:  cav.txt         \n");
  EXPECT_EQ(build_console_line({109, 2.5f, -1.0f}), " 109  2.5 -1.\n");
}

// The line holds 71 characters: a blank and 70 x's.
TEST(LineWriter, ItemThatWouldReachColumn80BeginsANewLine) {
  const std::string x70(70, 'x');
  const std::string line = " " + x70;
  struct Case {
    LineItem item;
    const char* continued;  // what follows the 71 characters
  };
  // An item moves when 71 plus its counted length reaches 80. Eight digits count 8, giving 79,
  // although their uncounted blank fills column 80. A real counts both its blanks: "  12345.5" is
  // 9 characters and moves.
  const Case cases[] = {
      {"12345678", "12345678"},       // 79: stays
      {"123456789", "\n 123456789"},  // 80: a new line, the text with its blank
      {12345678, " 12345678"},        // the blank does not count...
      {-12345678, " -12345678"},      // ...nor the sign
      {123456789, "\n 123456789"},   {1234.5f, "  1234.5"},  // a real counts whole: 79
      {12345.5f, "\n  12345.5"},                             // 80
  };
  for (const Case& c : cases) {
    EXPECT_EQ(build_console_line({x70, c.item}), line + c.continued + "\n");
  }
}

TEST(LineWriter, ItemIntoAnEmptyLineIsNeverMoved) {
  const std::string long_text(100, 'a');
  EXPECT_EQ(build_console_line({long_text}), " " + long_text + "\n");
  // The "b" makes the line non-empty, so the long text moves once; on its new line it stays whole
  // despite passing column 80.
  EXPECT_EQ(build_console_line({"b", long_text}), " b\n " + long_text + "\n");
}

}  // namespace
}  // namespace cavmap
