#include "runtime/truncate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace cavmap {
namespace {

constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kHighest = std::numeric_limits<std::int32_t>::max();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct Conversion {
  double value;
  std::int32_t expected;
};

TEST(Int, TruncatesTowardZeroAndSaturatesAtTheEndsOfTheRange) {
  const Conversion cases[] = {
      {0.0, 0},
      {-0.0, 0},
      {2.9, 2},
      {-2.9, -2},
      {-0.5, 0},  // toward zero, not down
      {0.99999994, 0},
      {2147483520.0, 2147483520},  // largest single below 2^31, still in range
      {2147483646.5, 2147483646},
      {2147483647.0, kHighest},
      {2147483647.9, kHighest},
      {2147483648.0, kHighest},
      {1.0e10, kHighest},
      {kInfinity, kHighest},
      {-2147483648.0, kLowest},
      {-2147483648.9, kLowest},
      {-2147483649.0, kLowest},
      {-1.0e10, kLowest},
      {-kInfinity, kLowest},
  };
  for (const Conversion& c : cases) EXPECT_EQ(INT(c.value), c.expected) << c.value;
}

// The interpolation clamps a not-a-number cell to the lower bound, never to the upper one.
TEST(Int, NotANumberGivesTheLowestInteger) {
  EXPECT_EQ(INT(std::numeric_limits<double>::quiet_NaN()), kLowest);
  EXPECT_EQ(INT(-std::numeric_limits<float>::quiet_NaN()), kLowest);
}

}  // namespace
}  // namespace cavmap
