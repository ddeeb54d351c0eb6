// The particle's energy gain along the axis, in the tracker's convention (axis_tracking.h):
// the map's on-axis field and the table's along the same line, each in the map's own
// coordinate s, tracked at amplitude |EMAX| (section 3 compares them), and the figures that
// drive the map and the cell it makes with its mirror image (section 7).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "check/numerics/axis_tracking.h"
#include "check/inputs/map_subject.h"
#include "check/sections/table_shape.h"

namespace cavmap {

// The frequency the particle is tracked at, and where it came from: "given" on the command
// line, stated by the "table" (a T7 file, or its record), or "estimated" from the table's
// fields by Ampere's law when nothing states one.
struct TrackingFrequency {
  std::optional<double> mhz;
  std::string from;
};

// The map's on-axis EZ / EMAX along its line nearest the axis, and the table's along the same
// line (its nodes interpolated in r), both in s from the map's first plane.
struct AxisLines {
  AxisField map;
  AxisField table;
};
AxisLines axis_lines(const MapSubject& subject);

// Map and table tracked alike at one amplitude, and how far apart they are.
struct TrackedPair {
  CrestFigures map;
  CrestFigures table;
  double gain_difference = 0.0;        // (map - table) / table
  double gain_difference_of_v0 = 0.0;  // (map - table) / (|q| V0 of the table), which is judged
  double crest_phase_difference_deg = 0.0;  // map - table, in (-180, 180]
};

struct AxisGain {
  TrackingFrequency frequency;
  std::optional<Particle> particle;  // as given: with or without an energy
  double amplitude = 0.0;  // |EMAX|
  int speed_of_light_charge = 1;    // the charge of the v = c pair: the particle's, else +e
  std::optional<TrackedPair> speed_of_light;     // v = c, with a frequency
  std::optional<TrackedPair> tracked;   // the particle with its energy, with a frequency
};

// The tracking's steps come out of `budget` (a budget of their own without one).
AxisGain axis_gain(const AxisLines& lines, double emax, const TrackingFrequency& frequency,
                   const std::optional<Particle>& particle,
                   std::shared_ptr<StepBudget> budget = nullptr);

// The stretch of s (cm) over which E0 is averaged where the axis runs through metal at an
// end: the part that carries field.
struct FieldStretch {
  double from_s_cm = 0.0;
  double to_s_cm = 0.0;
};

// The figures that drive one stretch of the axis (the map, or the cell).
struct DriveFigures {
  double length_cm = 0.0;
  double v0_mv = 0.0;        // at amplitude |EMAX|: |EMAX| times the integral of |m|
  // V0 / length: the average |Ez| over the length, or over field_part where the axis runs
  // through metal at an end (V0 is the same over either: the field is 0 beyond it).
  double e0_mv_per_m = 0.0;
  std::optional<FieldStretch> field_part;
  std::optional<CrestFigures> crest;          // at |EMAX|, with a frequency
  std::optional<AmplitudeFigures> amplitude;  // for the wanted gain, with a frequency
  // The constant-velocity transit-time factor T(beta) at the entry's beta (1 at v = c), with
  // a frequency; left out for a particle from rest.
  double beta = 1.0;
  std::optional<double> constant_velocity_t;
};

struct HalfAndCell {
  DriveFigures half;  // the map: one half of a cell, or the whole structure
  std::optional<DriveFigures> cell;
  // Why the cell's figures are left out (the table's shape holds the figures that say it);
  // none where the table is one half of a cell.
  HalfCellObstacle cell_obstacle = HalfCellObstacle::none;
};

// The map and, where the table is one half of a cell, the cell the side 1 and side -1 maps
// make, for the particle (at its energy, or at v = c without one; v = c and +e without a
// particle) and the wanted gain; else the cell is left out, and cell_obstacle says why. Where
// the axis runs through metal at an end, E0 is over the part that carries field (in the map's
// s, and mirrored in the cell's).
HalfAndCell half_and_cell(const AxisField& map_line, int side, double emax,
                          const TrackingFrequency& frequency,
                          const std::optional<Particle>& particle, double wanted_gain_mev,
                          const TableShape& shape, std::shared_ptr<StepBudget> budget = nullptr);

// The part of the map's s (from 0 to length_cm) that carries field, where the axis runs
// through metal at an end of the table.
std::optional<FieldStretch> field_part_of_map(const TableShape& shape, int side, double length_cm);

}  // namespace cavmap
