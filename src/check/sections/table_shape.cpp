#include "check/sections/table_shape.h"

#include <algorithm>
#include <cmath>

namespace cavmap {
namespace {

// The bore: the smallest r > 0 at which a node without field lies anywhere along the table.
void find_bore(const TableNodes& nodes, TableShape& shape) {
  shape.bore_cm = nodes.xaper;
  shape.bore_from_metal = false;
  for (int l = 0; l < nodes.nr; ++l) {
    if (!(nodes.r(l) > 0.0)) continue;
    for (int k = 0; k < nodes.nz; ++k) {
      if (nodes.without_field(l, k)) {
        shape.bore_cm = nodes.r(l);
        shape.bore_from_metal = true;
        return;
      }
    }
  }
}

// Whether a radial line lies inside the bore: strictly below a bore of metal (the line at the
// bore meets metal), up to XAPER when there is none.
bool inside_bore(const TableNodes& nodes, const TableShape& shape, int l) {
  const double r = std::abs(nodes.r(l));
  const double tolerance = 1e-6 * std::abs(nodes.dr);
  return shape.bore_from_metal ? r < shape.bore_cm - tolerance : r <= shape.bore_cm + tolerance;
}

void classify_z_min(const TableNodes& nodes, TableShape& shape) {
  const double emax = std::abs(nodes.emax);
  // A metal wall: the node at the bore on z min holds no field, so metal runs across the
  // plane from the bore outward.
  if (shape.bore_from_metal) {
    for (int l = 0; l < nodes.nr; ++l) {
      if (std::abs(nodes.r(l) - shape.bore_cm) <= 1e-6 * std::abs(nodes.dr) && nodes.without_field(l, 0)) {
        shape.z_min_kind = ZMinKind::wall;
        break;
      }
    }
  }
  double largest_er = 0.0;
  for (int l = 0; l < nodes.nr; ++l)
    if (inside_bore(nodes, shape, l)) largest_er = std::max(largest_er, std::abs(nodes.er[nodes.at(l, 0)]));
  shape.z_min_er_fraction = emax > 0.0 ? largest_er / emax : 0.0;
  // The on-axis slope at z min, to second order from its side (exact for a parabola, so a
  // mirror plane gives 0 up to the field's third derivative), against the steepest slope
  // between two on-axis nodes.
  double steepest = 0.0;
  for (int k = 0; k + 1 < nodes.nz; ++k)
    steepest = std::max(steepest, std::abs(nodes.ez[nodes.at(0, k + 1)] - nodes.ez[nodes.at(0, k)]) / nodes.dz);
  double slope = 0.0;
  if (nodes.nz >= 3) {
    slope = std::abs(-3.0 * nodes.ez[nodes.at(0, 0)] + 4.0 * nodes.ez[nodes.at(0, 1)] - nodes.ez[nodes.at(0, 2)]) /
            (2.0 * nodes.dz);
  } else if (nodes.nz == 2) {
    slope = steepest;
  }
  shape.z_min_slope_fraction = steepest > 0.0 ? slope / steepest : 0.0;
  if (shape.z_min_kind == ZMinKind::wall) return;
  const bool mirror = !nodes.without_field(0, 0) && shape.z_min_er_fraction <= kMirrorErFraction &&
                      shape.z_min_slope_fraction <= kMirrorSlopeFraction;
  shape.z_min_kind = mirror ? ZMinKind::mid_plane : ZMinKind::neither;
}

void classify_whole_cell(const TableNodes& nodes, TableShape& shape) {
  const double emax = std::abs(nodes.emax);
  double symmetric = 0.0;
  double antisymmetric = 0.0;
  for (int k = 0; k < nodes.nz; ++k) {
    const double here = nodes.ez[nodes.at(0, k)];
    const double mirror = nodes.ez[nodes.at(0, nodes.nz - 1 - k)];
    symmetric = std::max(symmetric, std::abs(here - mirror));
    antisymmetric = std::max(antisymmetric, std::abs(here + mirror));
  }
  shape.symmetry_deviation = emax > 0.0 ? symmetric / emax : 0.0;
  shape.antisymmetry_deviation = emax > 0.0 ? antisymmetric / emax : 0.0;
  shape.whole_cell_mid_z_cm = nodes.z_first + (nodes.nz - 1) * nodes.dz / 2.0;
  if (nodes.nz >= 2 && shape.symmetry_deviation <= kWholeCellFraction) {
    shape.whole_cell_kind = WholeCellKind::symmetric;
  } else if (nodes.nz >= 2 && shape.antisymmetry_deviation <= kWholeCellFraction) {
    shape.whole_cell_kind = WholeCellKind::antisymmetric;
  }
}

void find_peak_and_metal(const TableNodes& nodes, TableShape& shape) {
  double peak = -1.0;
  for (int k = 0; k < nodes.nz; ++k) {
    const double ez = nodes.ez[nodes.at(0, k)];
    if (std::abs(ez) > peak) {
      peak = std::abs(ez);
      shape.peak_ez = ez;
      shape.peak_z_cm = nodes.z(k);
    }
  }
  for (int k = 0; k < nodes.nz;) {
    int end = k;
    while (end < nodes.nz && nodes.without_field(0, end)) ++end;
    if (end - k >= 2) shape.axis_in_metal.push_back({nodes.z(k), nodes.z(end - 1)});
    k = end > k ? end : k + 1;
  }
}

}  // namespace

TableShape table_shape(const TableNodes& nodes) {
  TableShape shape;
  if (nodes.nr < 1 || nodes.nz < 1) return shape;
  find_bore(nodes, shape);
  classify_z_min(nodes, shape);
  classify_whole_cell(nodes, shape);
  find_peak_and_metal(nodes, shape);
  return shape;
}

}  // namespace cavmap
