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

}  // namespace
}  // namespace cavmap
