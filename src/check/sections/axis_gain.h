// The particle's energy gain along the axis, in the tracker's convention (axis_tracking.h):
// the map's on-axis field and the table's along the same line, each in the map's own
// coordinate s, tracked at amplitude |EMAX| (section 3 compares them), and the figures that
// drive the map and the cell it makes with its mirror image (section 7).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// s of a place given by the table's z, for this map: z - z min for side -1, z max - z for 1.
double s_of_table_z(const MapMesh& mesh, double z_cm);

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
  std::optional<Particle> particle;
  double amplitude = 0.0;  // |EMAX|
  std::optional<TrackedPair> light;     // v = c (charge +e), with a frequency
  std::optional<TrackedPair> tracked;   // the particle, when given, with a frequency
};

// The tracking's steps come out of `budget` (a budget of their own without one).
AxisGain axis_gain(const AxisLines& lines, double emax, const TrackingFrequency& frequency,
                   const std::optional<Particle>& particle,
                   std::shared_ptr<StepBudget> budget = nullptr);

// The reference particle as it enters one element of the cell the tracker builds (the side
// 1 map, then the side -1 map), at one amplitude and the cell's crest phase. phase_deg is the
// phase the element takes where the tracker counts each element's phase from the moment the
// reference particle enters it: the first element's is the cell's crest phase (t = 0 at its
// first plane), the second's that plus w t(L), t(L) the particle's arrival at the join,
// wrapped to (-180, 180].
struct ElementEntry {
  int side = 1;
  double phase_deg = 0.0;
  double enters_at_ns = 0.0;              // t(L) for the second element, 0 for the first
  std::optional<double> kinetic_mev_in;   // the particle's; none at v = c
  double gain_mev_in = 0.0;               // the energy gained before the element (unit charge at v = c)
};

// Both elements at one amplitude, or why the join was not reached.
struct CellElements {
  bool reached = false;
  bool tracked = true;
  std::string reason;
  double amplitude_mv_per_m = 0.0;
  double join_s_cm = 0.0;
  std::vector<ElementEntry> elements;  // in the tracker's order
};

// The elements of `cell` (the side 1 map then the side -1 map, meeting at join_s_cm) for the
// reference particle at `amplitude` and the cell's crest phase.
CellElements cell_elements(const AxisField& cell, double join_s_cm, double amplitude,
                           double crest_phase_deg, double frequency_mhz,
                           const std::optional<Particle>& particle,
                           const std::shared_ptr<StepBudget>& budget);

// The crest gain and phase of two lines tracked alike (the map's against the table's).
TrackedPair tracked_pair(const AxisLines& lines, double amplitude, double frequency_mhz,
                         const std::optional<Particle>& particle,
                         const std::shared_ptr<StepBudget>& budget);

// The figures that drive one stretch of the axis (the map, or the cell).
struct DriveFigures {
  double length_cm = 0.0;
  double v0_mv = 0.0;        // at amplitude |EMAX|: |EMAX| times the integral of |m|
  double e0_mv_per_m = 0.0;  // V0 / length: the average |Ez| over the length
  std::optional<CrestFigures> crest;          // at |EMAX|, with a frequency
  std::optional<AmplitudeFigures> amplitude;  // for the wanted gain, with a frequency
  // For a cell, with a frequency: each element's entry at the crest at |EMAX|, and at the
  // amplitude for the wanted gain.
  std::optional<CellElements> elements;
  std::optional<CellElements> amplitude_elements;
};

// The driving figures of a line; of a cell when join_s_cm is given (where its elements meet).
DriveFigures drive_figures(const AxisField& line, double amplitude,
                           const TrackingFrequency& frequency,
                           const std::optional<Particle>& particle, double wanted_gain_mev,
                           const std::shared_ptr<StepBudget>& budget,
                           std::optional<double> join_s_cm = std::nullopt);

struct HalfAndCell {
  DriveFigures half;
  std::optional<DriveFigures> cell;
  std::string cell_reason;  // why the cell's figures are left out
};

// The map (one half) and the cell the side 1 and side -1 maps make, for the particle (or
// v = c) and the wanted gain. The cell is left out, with the reason, unless the table is one
// half of a cell.
HalfAndCell half_and_cell(const AxisField& map_line, int side, double emax,
                          const TrackingFrequency& frequency,
                          const std::optional<Particle>& particle, double wanted_gain_mev,
                          const TableShape& shape, std::shared_ptr<StepBudget> budget = nullptr);

// Why a table is not one half of a cell, in a few words; empty when it is.
std::string not_a_half_cell(const TableShape& shape);

}  // namespace cavmap
