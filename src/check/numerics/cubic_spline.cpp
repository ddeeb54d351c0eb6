#include "check/numerics/cubic_spline.h"

#include <algorithm>
#include <cmath>

namespace cavmap {

CubicSpline::CubicSpline(double first, double spacing, std::vector<double> values)
    : first_(first), spacing_(spacing), values_(std::move(values)) {
  const std::size_t n = values_.size();
  slopes_.assign(n, 0.0);
  if (n < 2) return;
  const double h = spacing_;
  std::vector<double> slope(n - 1);
  for (std::size_t i = 0; i + 1 < n; ++i) slope[i] = (values_[i + 1] - values_[i]) / h;
  if (n == 2) {
    slopes_[0] = slopes_[1] = slope[0];
    return;
  }
  if (n == 3) {
    // The parabola through the three nodes.
    const double curvature = (slope[1] - slope[0]) / (2 * h);
    slopes_[0] = slope[0] - curvature * h;
    slopes_[1] = slope[0] + curvature * h;
    slopes_[2] = slope[1] + curvature * h;
    return;
  }
  // The slopes s of the nodes: continuity of the second derivative at the interior nodes,
  // and of the third at the second and the last but one node (not-a-knot). With equal
  // spacing h every equation's coefficients are multiples of h, divided out:
  //   first:    s0 + 2 s1                  = (5 m0 + m1) / 2
  //   interior: s(i-1) + 4 s(i) + s(i+1)   = 3 (m(i-1) + m(i))
  //   last:     2 s(n-2) + s(n-1)          = (m(n-3) + 5 m(n-2)) / 2
  // solved by elimination along the band.
  std::vector<double> lower(n, 0.0), diagonal(n, 0.0), upper(n, 0.0), right(n, 0.0);
  diagonal[0] = 1.0;
  upper[0] = 2.0;
  right[0] = (5 * slope[0] + slope[1]) / 2;
  for (std::size_t i = 1; i + 1 < n; ++i) {
    lower[i] = 1.0;
    diagonal[i] = 4.0;
    upper[i] = 1.0;
    right[i] = 3 * (slope[i - 1] + slope[i]);
  }
  lower[n - 1] = 2.0;
  diagonal[n - 1] = 1.0;
  right[n - 1] = (slope[n - 3] + 5 * slope[n - 2]) / 2;
  for (std::size_t i = 1; i < n; ++i) {
    const double factor = lower[i] / diagonal[i - 1];
    diagonal[i] -= factor * upper[i - 1];
    right[i] -= factor * right[i - 1];
  }
  slopes_[n - 1] = right[n - 1] / diagonal[n - 1];
  for (std::size_t i = n - 1; i-- > 0;) {
    slopes_[i] = (right[i] - upper[i] * slopes_[i + 1]) / diagonal[i];
  }
}

CubicSpline::Basis CubicSpline::basis(double first, double spacing, std::size_t n, double x) {
  Basis basis;
  if (n == 0) return basis;
  if (n == 1) {
    basis.value0 = 1.0;
    return basis;
  }
  const double last = first + static_cast<double>(n - 1) * spacing;
  x = std::clamp(x, first, last);
  const double place = (x - first) / spacing;
  basis.cell = static_cast<std::size_t>(
      std::clamp(std::floor(place), 0.0, static_cast<double>(n - 2)));
  const double t = place - static_cast<double>(basis.cell);
  const double h = spacing;
  // The cubic Hermite form between the two nodes.
  const double t2 = t * t;
  const double t3 = t2 * t;
  basis.value0 = 2 * t3 - 3 * t2 + 1;
  basis.slope0 = (t3 - 2 * t2 + t) * h;
  basis.value1 = -2 * t3 + 3 * t2;
  basis.slope1 = (t3 - t2) * h;
  return basis;
}

}  // namespace cavmap
