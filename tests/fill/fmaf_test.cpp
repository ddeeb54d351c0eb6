#include <gtest/gtest.h>

#include "fill/fmaf_cases.h"

namespace cavmap::test {
namespace {

// The fill's fmaf, which this test program links in place of the C library's.
TEST(Fmaf, RoundsHalfwayCasesOnceToTheNearest) {
  EXPECT_EQ(wrong_fmaf_cases(library_fmaf), 0);
}

// The cases' own expectations, where the exact result is a double: a * b is exact in double
// for every case, and so is its sum with c where no bit of either is lost (the cases with
// 2^-80 lose it, and their comments give their exact results). A double rounds to float once.
TEST(Fmaf, CasesAgreeWithTheExactSumWhereItIsADouble) {
  for (const FmafCase& c : fmaf_cases) {
    const double product = static_cast<double>(c.a) * static_cast<double>(c.b);
    const double sum = product + static_cast<double>(c.c);
    if (sum - product == static_cast<double>(c.c) && sum - static_cast<double>(c.c) == product) {
      EXPECT_EQ(bits_of(static_cast<float>(sum)), c.exact) << c.what;
    }
  }
}

}  // namespace
}  // namespace cavmap::test
