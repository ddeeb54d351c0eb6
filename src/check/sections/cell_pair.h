// Two maps of one table, its side 1 and side -1 maps, checked as the cell the tracker builds
// from them: the side 1 map, then the side -1 map, meeting at the table's z min.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "check/sections/axis_gain.h"

namespace cavmap {

// What one map's check keeps for the check of the cell it may make with another map.
struct PairSide {
  std::string map;           // as named on the command line
  std::string table_sha256;  // of the table checked against
  int side = -1;
  double offset_cm = 0.0;
  double emax = 0.0;
  TrackingFrequency frequency;
  std::optional<Particle> particle;  // none: v = c and +e
  double wanted_gain_mev = 1.0;
  // The map's on-axis EZ and the table's along the same line, s from its first plane.
  AxisLines lines;
  // Where the axis runs through metal at the table's far end, the part of the cell that
  // carries field, over which E0 is averaged (as for the cell of one map).
  std::optional<FieldStretch> cell_field_part;
  // The plane that lies on the table's z min (the side 1 map's last, the side -1 map's first):
  // the six components of each point, rows by columns, and the radius of each point.
  std::vector<float> join_plane;
  std::vector<float> radius_cm;
  std::vector<float> x_cm;  // of each column
  std::vector<float> y_cm;  // of each row
  double beam_radius_cm = 0.0;
  bool beam_below_radius = false;  // the beam region lies strictly below that radius
};

// Whether two maps are the two halves of one table: the same table (by its digest), the
// same offset, sides 1 and -1.
bool halves_of_one_cell(const PairSide& one, const PairSide& other);

// The largest jump of the fields where the two maps meet, within the beam region: of EMAX,
// H as Z0 H.
struct JoinJump {
  double largest = 0.0;
  std::string component;  // "EX", "EY", "EZ", "BX", "BY", "BZ" ("" where no point was compared)
  double x_cm = 0.0;
  double y_cm = 0.0;
  double up = 0.0;    // the side 1 map's value there, of EMAX
  double down = 0.0;  // the side -1 map's
  long points = 0;    // points compared
  double beam_radius_cm = 0.0;
};

struct CellPairFigures {
  std::string up_map;    // the side 1 map: the first element
  std::string down_map;  // the side -1 map: the second
  double join_s_cm = 0.0;
  JoinJump join;
  // The two maps' on-axis EZ read one after the other against the table's cell (its half
  // mirrored at z min), tracked alike at |EMAX|: v = c (for the particle's charge, +e without
  // one), and the particle where it has an energy.
  std::optional<TrackedPair> speed_of_light;
  std::optional<TrackedPair> tracked;
  std::optional<Particle> particle;
  TrackingFrequency frequency;
  double wanted_gain_mev = 1.0;
  // The driving figures of the two maps as placed, with each element's entry: for the
  // particle (or v = c), and at v = c as well for a particle with an energy.
  DriveFigures drive;
  std::optional<DriveFigures> speed_of_light_drive;
};

// The two maps' on-axis lines one after the other: the side 1 map's, then the side -1 map's
// from the join on.
AxisField placed_cell(const AxisField& up, const AxisField& down);

// The largest jump where the side 1 map `up` and the side -1 map `down` meet.
JoinJump join_jump(const PairSide& up, const PairSide& down);

CellPairFigures cell_pair(const PairSide& up, const PairSide& down,
                          std::shared_ptr<StepBudget> budget = nullptr);

}  // namespace cavmap
