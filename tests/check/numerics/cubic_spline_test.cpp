#include "check/numerics/cubic_spline.h"

#include <gtest/gtest.h>

#include <vector>

namespace cavmap {
namespace {

// A spline with not-a-knot ends is the cubic itself when the nodes lie on one; through three
// nodes it is their parabola and through two their line. Beyond the nodes it holds the end.
TEST(CubicSpline, ReproducesThePolynomialOfItsOrder) {
  const auto cubic = [](double x) { return 2 - x + 0.5 * x * x - 0.25 * x * x * x; };
  const auto parabola = [](double x) { return 1 + 3 * x - 2 * x * x; };
  const struct {
    int nodes;
    double (*f)(double);
  } cases[] = {{9, +cubic}, {4, +cubic}, {3, +parabola}, {2, +[](double x) { return 4 - 3 * x; }}};
  for (const auto& c : cases) {
    std::vector<double> values;
    for (int n = 0; n < c.nodes; ++n) values.push_back(c.f(-1.0 + 0.5 * n));
    const CubicSpline spline(-1.0, 0.5, values);
    const double last = -1.0 + 0.5 * (c.nodes - 1);
    for (double x = -1.0; x <= last; x += 0.0625) {
      EXPECT_NEAR(spline(x), c.f(x), 1e-12) << c.nodes << " nodes at " << x;
    }
    EXPECT_NEAR(spline(last + 1.0), c.f(last), 1e-12);
    EXPECT_NEAR(spline(-5.0), c.f(-1.0), 1e-12);
  }
}

}  // namespace
}  // namespace cavmap
