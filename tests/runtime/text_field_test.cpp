/*
 * Checks the fixed-width text helpers: searching for a character, joining pieces into a
 * blank-padded field, and comparing fields of unequal length.
 */
#include "runtime/text_field.h"

#include <gtest/gtest.h>

#include <string>

namespace cavmap {
namespace {

TEST(TextField, PositionCountsFromOneOverTheFullWidth) {
  EXPECT_EQ(position_of("cav.txt         ", ' '), 8);
  EXPECT_EQ(position_of("a.b.", '.'), 2);
  // 0 means not found, which no match can return since positions start at 1.
  EXPECT_EQ(position_of("abcdefghijklmnop", ' '), 0);
  EXPECT_EQ(position_of("", ' '), 0);
}

TEST(TextField, ConcatenationFillsExactlyTheField) {
  const std::string name = "cav.txt         ";
  EXPECT_EQ(concatenate({{name, 3}, ".bfm"}, 20), "cav.bfm             ");
  EXPECT_EQ(concatenate({{name, 0}, ".bfm"}, 20), ".bfm                ");
  // A negative count takes nothing from the piece, just as 0 does.
  EXPECT_EQ(concatenate({{name, -1}, ".bfm"}, 20), ".bfm                ");
  EXPECT_EQ(concatenate({"abcdefghijklmnop", ".bfm"}, 20), "abcdefghijklmnop.bfm");
  // Nothing goes beyond the field: the rest is cut.
  EXPECT_EQ(concatenate({"abcdefghijklmnopqr", ".bfm"}, 20), "abcdefghijklmnopqr.b");
  // The count 99 exceeds the 16 characters in name; the field width of 4 still bounds the result.
  EXPECT_EQ(concatenate({{name, 99}}, 4), "cav.");
}

TEST(TextField, ShorterFieldComparesAsPaddedWithBlanks) {
  EXPECT_TRUE(fields_equal("abc", "abc   "));
  EXPECT_TRUE(fields_equal("abc   ", "abc"));
  EXPECT_FALSE(fields_equal("abc", "abd"));
  // The x at position 6 meets a padding blank, so the longer field's tail counts.
  EXPECT_FALSE(fields_equal("abc", "abc  x"));
  EXPECT_FALSE(fields_equal(" abc", "abc "));
  // 28 characters plus 52 blanks make 80; the first 20 end right after H-PH.
  const std::string line = std::string("   K   L        H-PH     H-Z") + std::string(52, ' ');
  EXPECT_TRUE(fields_equal(std::string_view(line).substr(0, 20), "   K   L        H-PH"));
}

}  // namespace
}  // namespace cavmap
