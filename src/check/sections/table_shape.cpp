#include "check/sections/table_shape.h"

#include <algorithm>
#include <cmath>

namespace cavmap {
namespace {

// Whether the on-axis node k lies in a run of on-axis nodes without field: metal, not a node
// where Ez alone passes through 0 (on the axis Er and H are 0 by symmetry).
bool axis_in_metal_at(const TableNodes& nodes, const TableShape& shape, int k) {
  const double z = nodes.z(k);
  const double tolerance = 1e-6 * nodes.dz;
  for (const AxisMetalRun& run : shape.axis_in_metal) {
    if (z >= run.first_z_cm - tolerance && z <= run.last_z_cm + tolerance) return true;
  }
  return false;
}

// The bore: the smallest r > 0 at which a node without field lies at a z where the on-axis
// node carries field. Where the axis itself runs through metal, the metal around it bounds
// no opening the beam passes through.
void find_bore(const TableNodes& nodes, TableShape& shape) {
  shape.bore_cm = nodes.xaper;
  shape.bore_from_metal = false;
  for (int l = 0; l < nodes.nr; ++l) {
    if (!(nodes.r(l) > 0.0)) continue;
    for (int k = 0; k < nodes.nz; ++k) {
      if (!axis_in_metal_at(nodes, shape, k) && nodes.without_field(l, k)) {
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

// The nodes of z min along r in runs with and without field.
void find_z_min_runs(const TableNodes& nodes, TableShape& shape) {
  for (int l = 0; l < nodes.nr; ++l) {
    const bool with_field = !nodes.without_field(l, 0);
    if (shape.z_min_runs.empty() || shape.z_min_runs.back().with_field != with_field) {
      shape.z_min_runs.push_back({nodes.r(l), nodes.r(l), with_field});
    } else {
      shape.z_min_runs.back().last_r_cm = nodes.r(l);
    }
  }
}

void classify_z_min(const TableNodes& nodes, TableShape& shape) {
  const double emax = std::abs(nodes.emax);
  // A metal wall: the axis runs through metal from z min, or the node of z min at the bore
  // holds no field, so metal runs across the plane from the bore outward.
  const double tolerance = 1e-6 * std::abs(nodes.dr);
  if (axis_in_metal_at(nodes, shape, 0)) shape.z_min_kind = ZMinKind::wall;
  for (int l = 0; l < nodes.nr && shape.bore_from_metal; ++l) {
    if (std::abs(nodes.r(l) - shape.bore_cm) <= tolerance && nodes.without_field(l, 0)) {
      shape.z_min_kind = ZMinKind::wall;
      break;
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

void find_axis_metal(const TableNodes& nodes, TableShape& shape) {
  for (int k = 0; k < nodes.nz;) {
    int end = k;
    while (end < nodes.nz && nodes.without_field(0, end)) ++end;
    if (end - k >= 2) shape.axis_in_metal.push_back({nodes.z(k), nodes.z(end - 1)});
    k = end > k ? end : k + 1;
  }
}

void find_peak(const TableNodes& nodes, TableShape& shape) {
  double peak = -1.0;
  for (int k = 0; k < nodes.nz; ++k) {
    const double ez = nodes.ez[nodes.at(0, k)];
    if (std::abs(ez) > peak) {
      peak = std::abs(ez);
      shape.peak_ez = ez;
      shape.peak_z_cm = nodes.z(k);
    }
  }
}

// The on-axis Ez against EMAX's sign: its largest opposite value, and where it first crosses
// zero on the way from the peak to the first node that reaches kSignChangeFraction.
void find_sign_change(const TableNodes& nodes, TableShape& shape) {
  const double emax = std::abs(nodes.emax);
  if (!(emax > 0.0)) return;
  const double sign = nodes.emax < 0.0 ? -1.0 : 1.0;
  const auto along = [&](int k) { return sign * nodes.ez[nodes.at(0, k)] / emax; };
  int peak = 0;
  int opposite = -1;
  for (int k = 0; k < nodes.nz; ++k) {
    if (along(k) > along(peak)) peak = k;
    shape.opposite_fraction = std::max(shape.opposite_fraction, -along(k));
    if (opposite < 0 && -along(k) >= kSignChangeFraction) opposite = k;
  }
  if (opposite < 0) return;
  // Step from the opposite node towards the peak to the first node of EMAX's sign; the
  // crossing lies between it and the node before it.
  const int step = peak > opposite ? 1 : -1;
  int k = opposite;
  while (k != peak && !(along(k) > 0.0)) k += step;
  const int before = k - step;
  const double here = along(k);
  const double there = along(before);
  const double fraction = here != there ? here / (here - there) : 0.0;
  shape.sign_change_z_cm = nodes.z(k) + fraction * (nodes.z(before) - nodes.z(k));
}

// Where the axis runs through metal at an end, the part between that carries field.
void find_axis_field_part(const TableNodes& nodes, TableShape& shape) {
  if (shape.axis_in_metal.empty()) return;
  const double z_first = nodes.z(0);
  const double z_last = nodes.z(nodes.nz - 1);
  const double tolerance = 1e-6 * nodes.dz;
  const AxisMetalRun& first = shape.axis_in_metal.front();
  const AxisMetalRun& last = shape.axis_in_metal.back();
  const bool from_z_min = std::abs(first.first_z_cm - z_first) <= tolerance;
  const bool to_z_max = std::abs(last.last_z_cm - z_last) <= tolerance;
  if (!from_z_min && !to_z_max) return;
  const AxisFieldPart part{from_z_min ? first.last_z_cm - z_first : 0.0,
                           to_z_max ? last.first_z_cm - z_first : z_last - z_first};
  if (part.to_cm > part.from_cm) shape.axis_field_part = part;
}

}  // namespace

TableShape table_shape(const TableNodes& nodes) {
  TableShape shape;
  if (nodes.nr < 1 || nodes.nz < 1) return shape;
  find_axis_metal(nodes, shape);
  find_bore(nodes, shape);
  find_z_min_runs(nodes, shape);
  classify_z_min(nodes, shape);
  classify_whole_cell(nodes, shape);
  find_peak(nodes, shape);
  find_sign_change(nodes, shape);
  find_axis_field_part(nodes, shape);
  return shape;
}

}  // namespace cavmap
