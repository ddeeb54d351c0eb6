// The interpolating cubic spline with not-a-knot ends through values at equally spaced
// nodes (a parabola through three, a line through two), evaluated within the nodes' range:
// a place beyond the first or last node is taken at that node.
#pragma once

#include <cstddef>
#include <vector>

namespace cavmap {

class CubicSpline {
 public:
  CubicSpline() = default;
  // Nodes at first + n * spacing for n = 0 .. values.size() - 1; spacing > 0.
  CubicSpline(double first, double spacing, std::vector<double> values);
  double operator()(double x) const { return at(basis(x)); }

  // What the value at a place takes from the nodes: the same for every spline of the same
  // nodes' places, so it is worked out once for many.
  struct Basis {
    std::size_t cell = 0;
    double value0 = 0.0;  // weights of the values and slopes at the cell's two nodes
    double slope0 = 0.0;
    double value1 = 0.0;
    double slope1 = 0.0;
  };
  static Basis basis(double first, double spacing, std::size_t nodes, double x);
  Basis basis(double x) const { return basis(first_, spacing_, values_.size(), x); }
  double at(const Basis& basis) const {
    const std::size_t n = values_.size();
    if (n == 0) return 0.0;
    if (n == 1) return values_[0];
    const std::size_t i = basis.cell;
    return basis.value0 * values_[i] + basis.slope0 * slopes_[i] + basis.value1 * values_[i + 1] +
           basis.slope1 * slopes_[i + 1];
  }

 private:
  double first_ = 0.0;
  double spacing_ = 1.0;
  std::vector<double> values_;
  std::vector<double> slopes_;  // the derivative at each node
};

}  // namespace cavmap
