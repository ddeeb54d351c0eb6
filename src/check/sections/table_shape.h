// What a table holds, in terms of the table: whether its z min is a plane the field is
// mirror-symmetric about, a metal wall, or neither; whether it holds a whole cell; where its
// on-axis peak lies; whether its axis runs through metal; and its bore.
//
// The conversion assumes that a table holds one half of a cell, its mid-plane at the table's
// z min. These figures say whether the table fits that; they are said, not judged.
//
// A node without field is one whose Ez, Er and H are all zero (the solver writes zeros inside
// metal). The bore is the smallest r > 0 at which one lies anywhere along the table, XAPER
// when there is none.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace cavmap {

// The table's nodes on an r x z grid: node (l, k), l = 0 .. nr - 1 along r from r_first,
// k = 0 .. nz - 1 along z from z_first, at index l * nz + k of each component.
struct TableNodes {
  int nr = 0;
  int nz = 0;
  double r_first = 0.0;  // cm
  double dr = 0.0;       // cm
  double z_first = 0.0;  // cm
  double dz = 0.0;       // cm, > 0
  std::span<const double> ez;  // MV/m
  std::span<const double> er;  // MV/m
  std::span<const double> h;   // A/m
  double emax = 0.0;   // the on-axis Ez of largest magnitude, with its sign
  double xaper = 0.0;  // cm

  double r(int l) const { return r_first + l * dr; }
  double z(int k) const { return z_first + k * dz; }
  std::size_t at(int l, int k) const {
    return static_cast<std::size_t>(l) * static_cast<std::size_t>(nz) + static_cast<std::size_t>(k);
  }
  bool without_field(int l, int k) const {
    const std::size_t i = at(l, k);
    return ez[i] == 0.0 && er[i] == 0.0 && h[i] == 0.0;
  }
};

// The thresholds, stated in the report.
// z min is a mirror plane when, at its nodes inside the bore, |Er| is at most this fraction of
// |EMAX|, and on the axis |dEz/dz| at most kMirrorSlopeFraction of the steepest on-axis slope
// of the table.
inline constexpr double kMirrorErFraction = 0.1;
inline constexpr double kMirrorSlopeFraction = 0.05;
// The on-axis Ez symmetric or antisymmetric about the middle of the z range within this
// fraction of |EMAX| makes a whole cell.
inline constexpr double kWholeCellFraction = 0.02;

enum class ZMinKind { mid_plane, wall, neither };
enum class WholeCellKind { none, symmetric, antisymmetric };

struct AxisMetalRun {
  double first_z_cm = 0.0;
  double last_z_cm = 0.0;
};

struct TableShape {
  ZMinKind z_min_kind = ZMinKind::neither;
  double z_min_er_fraction = 0.0;     // largest |Er| at z min inside the bore / |EMAX|
  double z_min_slope_fraction = 0.0;  // on-axis |dEz/dz| at z min / the steepest on-axis slope

  WholeCellKind whole_cell_kind = WholeCellKind::none;
  double whole_cell_mid_z_cm = 0.0;   // the middle of the z range, when a whole cell
  double symmetry_deviation = 0.0;    // largest |Ez(z) - Ez(mirror z)| on the axis / |EMAX|
  double antisymmetry_deviation = 0.0;  // largest |Ez(z) + Ez(mirror z)| on the axis / |EMAX|

  double peak_z_cm = 0.0;  // the on-axis node of largest |Ez|, the first on equal ones
  double peak_ez = 0.0;

  std::vector<AxisMetalRun> axis_in_metal;  // runs of two or more on-axis nodes without field

  double bore_cm = 0.0;
  bool bore_from_metal = false;  // false: no node without field off the axis, bore = XAPER

  // The table fits the conversion's assumption: its z min a mirror plane and no whole cell.
  bool half_cell() const {
    return z_min_kind == ZMinKind::mid_plane && whole_cell_kind == WholeCellKind::none;
  }
};

TableShape table_shape(const TableNodes& nodes);

}  // namespace cavmap
