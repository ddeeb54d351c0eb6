// The interpolating cubic spline with not-a-knot ends through values at equally spaced
// nodes (a parabola through three, a line through two), evaluated within the nodes' range:
// a place beyond the first or last node is taken at that node.
#pragma once

#include <vector>

namespace cavmap {

class CubicSpline {
 public:
  CubicSpline() = default;
  // Nodes at first + n * spacing for n = 0 .. values.size() - 1; spacing > 0.
  CubicSpline(double first, double spacing, std::vector<double> values);
  double operator()(double x) const;

 private:
  double first_ = 0.0;
  double spacing_ = 1.0;
  std::vector<double> values_;
  std::vector<double> slopes_;  // the derivative at each node
};

}  // namespace cavmap
