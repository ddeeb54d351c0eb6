// What a table holds, in terms of the table: whether its z min is a plane the field is
// mirror-symmetric about, a metal wall, or neither; whether it holds a whole cell; where its
// on-axis peak lies; whether its axis runs through metal; and its bore.
//
// The conversion assumes that a table holds one half of a cell, its mid-plane at the table's
// z min. These figures say whether the table fits that; they are said, not judged.
//
// A node without field is one whose Ez, Er and H are all zero (the solver writes zeros inside
// metal). The bore is the smallest r > 0 at which one lies at a z where the on-axis node
// carries field, XAPER when there is none: metal around an axis that runs through metal (the
// inner conductor of a coaxial resonator) bounds no beam.
#pragma once

#include <cstddef>
#include <optional>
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
// z min is a mirror plane when, at every one of its nodes inside the bore (each line of
// constant r up to the bore, not only the axis), |Er| is at most this fraction of |EMAX|, and
// on the axis |dEz/dz| at most kMirrorSlopeFraction of the steepest on-axis slope of the
// table. At a true mirror plane the solver's Er is 0 across the bore; a plane that is none
// shows several hundredths off the axis while the axis alone looks flat. The slope is judged
// on the axis alone: off it, next to the bore's nodes, slopes are too noisy to judge by
// their largest value.
inline constexpr double kMirrorErFraction = 0.01;
inline constexpr double kMirrorSlopeFraction = 0.05;
// The on-axis Ez symmetric or antisymmetric about the middle of the z range within this
// fraction of |EMAX| makes a whole cell.
inline constexpr double kWholeCellFraction = 0.02;
// The on-axis Ez reaching this fraction of |EMAX| with the sign opposite to EMAX's changes
// sign: in a table that holds no whole cell, it is a structure of its own (a gun from its
// cathode, part of a multi-cell structure), not one half of a cell.
inline constexpr double kSignChangeFraction = 0.02;

enum class ZMinKind { mid_plane, wall, neither };
enum class WholeCellKind { none, symmetric, antisymmetric };

// Why a table is not one half of a cell, the first that holds in this order (the report
// words it; its code names are those of the cell's reasons: "shape.whole_cell",
// "shape.z_min_wall", "shape.z_min_not_mirror", "shape.sign_change").
enum class HalfCellObstacle { none, whole_cell, z_min_wall, z_min_not_mirror, sign_change };

struct AxisMetalRun {
  double first_z_cm = 0.0;
  double last_z_cm = 0.0;
};

// A run of nodes along r at z min that all carry field, or all carry none.
struct RadialRun {
  double first_r_cm = 0.0;
  double last_r_cm = 0.0;
  bool with_field = false;
};

// The part of the axis that carries field where it runs through metal at an end of the
// table: from the last on-axis node without field of a run at z min (or z min) to the first
// of a run at z max (or z max), as distances from z min (cm). Beyond it the field is 0, so V0
// is the same over it as over the whole map, and E0 is averaged over it alone.
struct AxisFieldPart {
  double from_cm = 0.0;
  double to_cm = 0.0;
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

  // The nodes of z min along r, from the first radial line to the last, in runs with and
  // without field.
  std::vector<RadialRun> z_min_runs;

  // The largest on-axis Ez of the sign opposite to EMAX's, of |EMAX| (0 when none), and,
  // when it reaches kSignChangeFraction, the z where the on-axis Ez first crosses zero on
  // the way there from the peak (linear between nodes).
  double opposite_fraction = 0.0;
  std::optional<double> sign_change_z_cm;

  // Set where the axis runs through metal at an end of the table.
  std::optional<AxisFieldPart> axis_field_part;

  HalfCellObstacle obstacle() const {
    if (whole_cell_kind != WholeCellKind::none) return HalfCellObstacle::whole_cell;
    if (z_min_kind == ZMinKind::wall) return HalfCellObstacle::z_min_wall;
    if (z_min_kind == ZMinKind::neither) return HalfCellObstacle::z_min_not_mirror;
    if (sign_change_z_cm) return HalfCellObstacle::sign_change;
    return HalfCellObstacle::none;
  }
  // The table fits the conversion's assumption: its z min a mirror plane, no whole cell, and
  // an on-axis Ez of one sign.
  bool half_cell() const { return obstacle() == HalfCellObstacle::none; }
};

TableShape table_shape(const TableNodes& nodes);

}  // namespace cavmap
