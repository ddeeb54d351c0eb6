// The RF focusing of the map: the radial kick a particle takes off the axis, through the
// map's EX and BY as the tracker reads them (linearly between the map's points), through the
// table's Er and H (bilinearly between its nodes), and in the paraxial closed form from the
// map's on-axis EZ.
//
// The convention: the fields in time are E(t) = A E cos(w t + phi) and
// B(t) = sigma mu0 A H sin(w t + phi), A = |EMAX|, E and H the map's values (over EMAX),
// phi = the piece's tracked crest phase + delta, t = 0 at the piece's first plane. sigma = +-1
// is the sign Maxwell's equations give B in time from the sign of the table's H: a table
// whose H satisfies curl H = +eps0 w E (Ampere's law with a positive frequency) has
// sigma = -1. The particle moves along the straight line x = offset, y = 0 parallel to the
// axis with the speed and time of the tracking along the axis; its radial kick is
//
//   d(p_r c) = q c integral (E_x - v B_y) dt   (MeV),
//
// given per cm of offset, positive away from the axis, as its electric part (from E_x) and
// its magnetic part (from B_y). The closed form for constant velocity is
//
//   d(p_r c) / x = -(q / (2 beta)) [Ez cos theta]_ends - (q k0 / (2 beta^2 gamma^2)) integral Ez
//   sin theta ds,
//
// theta = w s / (beta c) + phi, k0 = w / c.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "check/inputs/map_subject.h"
#include "check/numerics/axis_tracking.h"

namespace cavmap {

// The phases from the crest, in the report's order (deg).
inline constexpr std::array<double, 3> transverse_deltas_deg = {-90.0, 0.0, 90.0};
// The scan over a whole turn: delta from -180 to 180 deg in these steps (73 phases).
inline constexpr int transverse_scan_step_deg = 5;
inline constexpr int transverse_scan_phases = 360 / transverse_scan_step_deg + 1;
// The offsets, as fractions of the beam radius.
inline constexpr std::array<double, 2> transverse_offset_fractions = {0.25, 0.5};
// The two offsets' kicks per offset apart by more than this (of the inner's largest |kick|)
// is said: the field is not linear in r there.
inline constexpr double transverse_offset_spread = 0.05;
// A focal length is given only where the kick is at least this much of the largest of the
// three.
inline constexpr double transverse_least_focusing = 0.01;

// A kick per offset (MeV per cm of offset), in its two parts.
struct KickParts {
  double electric = 0.0;
  double magnetic = 0.0;
  double total() const { return electric + magnetic; }
};

// Why the section has no figures.
enum class TransverseMissing { none, no_frequency, no_crest, not_tracked, turns_back };

using OverPhases = std::array<double, transverse_deltas_deg.size()>;
using KicksOverPhases = std::array<KickParts, transverse_deltas_deg.size()>;

struct TransverseKickFigures {
  TransverseMissing missing = TransverseMissing::none;
  bool cell = false;  // the cell the side 1 and side -1 maps make, else the map
  int sigma_h = -1;
  double beam_radius_cm = 0.0;
  std::array<double, 2> offsets_cm{};  // inner, outer
  double crest_phase_deg = 0.0;        // the piece's tracked crest (section 7)
  double amplitude = 0.0;              // |EMAX|
  bool speed_of_light = true;  // v = c, else the particle
  int charge = 1;
  std::optional<double> momentum_mev;  // p c at entry, for a named particle
  // Over the phases, at the inner offset unless named outer.
  KicksOverPhases map;
  KicksOverPhases map_outer;
  KicksOverPhases table;
  KicksOverPhases table_outer;
  OverPhases paraxial{};
  std::array<std::optional<double>, transverse_deltas_deg.size()> focal_length_m;
  // The map against the table: the largest |map - table| of each part over the phases, of
  // the table's largest |value| of that part (judged in the report).
  double electric_difference = 0.0;
  double magnetic_difference = 0.0;
  // The largest |outer - inner| of the map's kick per offset, of the inner's largest |kick|.
  double offset_spread = 0.0;
  double transit_time_factor = 1.0;  // the piece's T at its crest (section 7)
  // Over a whole turn, delta = -180 + transverse_scan_step_deg * i: the inner offset's kick
  // per offset through the map and the table, the closed form, and the particle's energy gain
  // on the same path; nothing at a phase where the particle turns back or is not tracked.
  struct Scan {
    std::vector<double> delta_deg;
    std::vector<std::optional<KickParts>> kick;
    std::vector<std::optional<KickParts>> kick_table;
    std::vector<double> paraxial;
    std::vector<std::optional<double>> gain_mev;
  } scan;

  bool computed() const { return missing == TransverseMissing::none; }
  bool offsets_apart() const { return computed() && offset_spread > transverse_offset_spread; }
};

// The plain inputs: the map and its table, the map's on-axis line (s from its first plane),
// whether the piece is the cell (the check's decision that the table is one half of a cell),
// the piece's crest (none where section 7 found none), the sign of section 4's Ampere
// frequency, and the beam radius of section 6.
struct TransverseInputs {
  const MapSubject& subject;
  const AxisField& axis_line;
  bool cell = false;
  std::optional<double> frequency_mhz;
  std::optional<Particle> particle;  // none, or one without an energy: v = c
  std::optional<double> crest_phase_deg;
  double crest_transit_time = 1.0;  // the piece's T there
  double ampere_mhz = 0.0;
  double beam_radius_cm = 0.0;
};

// The map's and the table's off-axis lines (E_x and H_y over EMAX along x = offset, y = 0),
// in s of the piece: the map alone, or its cell with the mirrored half (EX negated, H kept).
struct OffAxisLines {
  AxisField ex;
  AxisField hy;
};
OffAxisLines map_off_axis(const MapSubject& subject, double x_cm, bool cell);
OffAxisLines table_off_axis(const MapSubject& subject, double x_cm, bool cell);

// sigma of B(t) = sigma mu0 H sin(w t + phi) from the table's Ampere frequency.
int sigma_of_ampere(double ampere_mhz);

// The paraxial closed form (MeV per cm of offset) from an on-axis line at amplitude A, for a
// particle of charge q at constant speed beta (1: v = c) at phase phi.
double paraxial_kick(const AxisField& axis, double amplitude, double frequency_mhz, double beta,
                     int charge, double phase_deg);

TransverseKickFigures transverse_kick(const TransverseInputs& inputs,
                                      std::shared_ptr<StepBudget> budget = nullptr);

}  // namespace cavmap
