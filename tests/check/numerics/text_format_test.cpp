#include "check/numerics/text_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace cavmap {
namespace {

// The report's numbers are printf's; a value that is not finite reads the same on every
// system, in the same width.
TEST(TextFormat, NumbersArePrintfsAndNonFiniteOnesTheSameEverywhere) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(format_number("%.3g", 1.7382412464961305e-07), "1.74e-07");
  EXPECT_EQ(format_number("%+.3g", -0.000137021), "-0.000137");
  EXPECT_EQ(format_number("%.7g", 20.0), "20");
  EXPECT_EQ(format_number("%16.7g", std::nan("")), "             nan");
  EXPECT_EQ(format_number("%16.7g", -std::nan("")), "             nan");
  EXPECT_EQ(format_number("%.3g", inf), "inf");
  EXPECT_EQ(format_number("%+.3g", inf), "+inf");
  EXPECT_EQ(format_number("%.3g", -inf), "-inf");
}

// A place is the map's s and the table's z at one precision; an s a rounding away from the
// first plane is 0, never a "-1e-07".
TEST(TextFormat, PlaceIsSAndTableZAtOnePrecision) {
  EXPECT_EQ(place_text(3.2, 53.2, 5), "s = 3.2 cm (table z = 53.2 cm)");
  EXPECT_EQ(place_text(1.0 / 3.0, 10.0 / 3.0, 5), "s = 0.33333 cm (table z = 3.3333 cm)");
  EXPECT_EQ(place_text(1.0 / 3.0, 10.0 / 3.0, 6), "s = 0.333333 cm (table z = 3.33333 cm)");
  EXPECT_EQ(place_text(-4e-7, 2.0, 6), "s = 0 cm (table z = 2 cm)");
  EXPECT_EQ(place_text(-2e-6, 2.0, 6), "s = -2e-06 cm (table z = 2 cm)");
}

}  // namespace
}  // namespace cavmap
