// A particle tracked along the axis of a map, as the tracker drives it.
//
// The convention, in one place: the field the tracker makes on the axis is
//
//   E(s, t) = A m(s) cos(w t + phi),
//
// m(s) the map's on-axis EZ (the field divided by EMAX with its sign) read linearly between
// its planes, s the map's own coordinate (0 at its first plane, increasing in the order the
// tracker meets the planes), A > 0 the amplitude given to the tracker (MV/m), t = 0 when the
// particle crosses s = 0. A particle of charge q (in units of e; -1 for an electron) and
// kinetic energy W obeys
//
//   dW/ds = q E(s, t),   dt/ds = 1 / v(W),
//
// with v relativistic. The check follows the particle in time, by its position and momentum
// (dp/dt = q E, ds/dt = v), so that a slow particle, or one from rest, is as regular as a
// fast one: fourth-order steps of at most 1/256 of an RF period, each step that would pass
// a plane shortened to end on it (m is linear between planes). The particle is followed until
// it leaves the map: through its last plane, with a gain, or back through its first, with
// none at that phase (one that stops for a moment and is pushed on again is followed through
// that). A particle from rest starts only where the field at s = 0 pushes it forward,
// q A m(0) cos phi > 0, or, where cos phi = 0, where the field then grows pushing it forward.
//
// The tracking is bounded: at most kStepsPerGain steps for one phase, kStepsPerCheck for
// every phase of one check; a gain that needs more is "not tracked", never a gain or a stop.
//
// Without a particle, or for a particle named without an energy, the tracker's v = c is taken,
// for a charge of +e or the particle's: then t = s / c and the gain at phase phi is
// q A Re(e^{i phi} F), F = the integral of m(s) e^{i w s / c} ds, exactly, whose crest lies at
// phi = -arg F for a positive charge and half a turn away for a negative one.
//
// Everything is in double precision: s in cm, A in MV/m, energies in MeV, phases in degrees.
#pragma once

#include <array>
#include <complex>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/numerics/physical_constants.h"

namespace cavmap {

// A particle kind: its rest energy and charge.
struct ParticleKind {
  double rest_mev = 0.0;
  int charge = 1;  // in units of the elementary charge
};

// "e" (electron, -e), "e+" (positron), "p" (proton), "H-" (H- ion, -e), a positive rest
// energy in MeV (charge +e), or MASS:CHARGE, a positive rest energy in MeV and a non-zero
// whole charge in units of e ("939.294:-1", "3727.379:+2"); nothing for anything else.
std::optional<ParticleKind> particle_named(std::string_view name);

// A particle entering the map: its kind and its kinetic energy there; without an energy it
// is at v = c, where only its charge counts.
struct Particle {
  ParticleKind kind;
  std::optional<double> kinetic_mev = 0.0;
  bool at_light_speed() const { return !kinetic_mev.has_value(); }
};

// The charge of the figures for a particle, or +e without one.
inline int charge_of(const std::optional<Particle>& particle) {
  return particle ? particle->kind.charge : 1;
}

// The same kind at v = c: the particle of the v = c figures beside a tracked one.
inline Particle at_light_speed(const ParticleKind& kind) { return Particle{kind, std::nullopt}; }

// v / c of the particle where it enters the map: 1 at v = c, 0 from rest.
double entry_beta(const Particle& particle);

// The most steps the tracking takes for one phase, and for every phase of one check.
inline constexpr long kStepsPerGain = 2'000'000;
inline constexpr long kStepsPerCheck = 30'000'000;
// Below this |m| at s = 0 (of EMAX) a particle from rest cannot start.
inline constexpr double kLeastStartingField = 0.02;

// Why a tracking gives no figure, with the figures that say it; the report words it.
struct NoFigure {
  enum class Cause {
    none,
    over_phase_budget,     // steps: the most one phase may take
    over_check_budget,     // steps: the most the whole check may take
    turns_back,            // the particle stops or turns back at every phase
    cannot_start,          // from rest; start_field: |m(0)| of EMAX, below kLeastStartingField
    no_axis_field,         // the line holds no field (or no gain is wanted)
    no_gain_at_light,      // the field gives no gain at v = c
    no_amplitude,          // no amplitude up to 2^40 (about 1e12) times the least one gives it
    gain_leaps,            // the crest gain leaps over wanted_mev at amplitude_mv_per_m
    turns_back_before_join,  // the particle turns back before the join of a cell's two elements
  };
  Cause cause = Cause::none;
  long steps = 0;
  double start_field = 0.0;
  double wanted_mev = 0.0;
  double amplitude_mv_per_m = 0.0;
};
// The steps left to one check's tracking, shared by all its trackers.
class StepBudget {
 public:
  explicit StepBudget(long per_check = kStepsPerCheck, long per_gain = kStepsPerGain)
      : left_(per_check), per_check_(per_check), per_gain_(per_gain) {}
  long per_gain() const { return per_gain_; }
  // One step more, unless the check's steps are spent.
  bool take() {
    if (left_ <= 0) return false;
    --left_;
    return true;
  }
  bool spent() const { return left_ <= 0; }
  // Why a phase over the budget has no figure: over the steps of one phase, or (the check's
  // steps spent) over those of the whole check.
  struct NoFigure over() const;

 private:
  long left_;
  long per_check_;
  long per_gain_;
};

// The on-axis field as the tracker reads it: m at the map's planes, s increasing from 0.
struct AxisField {
  std::vector<double> s_cm;
  std::vector<double> m;
};

// The cell that the side 1 map followed by the side -1 map of one table make, from the
// on-axis field of one of them (as it lies in its own map's order): the table's half
// mirrored at the table's z min, s running from 0 at the side 1 map's first plane to twice
// the length. The plane at the mirror is taken once.
AxisField mirrored_cell(const AxisField& half, int side);

// The integral of |m| over the map (cm), the field linear between the planes.
double absolute_integral_cm(const AxisField& field);

// The transit-time factor of a constant speed beta c: |the integral of m(s) e^{i w s/(beta c)}
// ds| over the integral of |m| ds, the field linear between the planes; nothing where beta is
// not above 0 or the map has no field on its axis.
std::optional<double> constant_velocity_transit_time(const AxisField& field, double frequency_mhz,
                                                     double beta);

// The figures at one amplitude: the crest phase and the gain there.
struct CrestFigures {
  bool gains = false;        // false: the particle stops or turns back at every phase
  bool tracked = true;       // false: a phase needs more steps than the budget allows
  bool cannot_start = false;     // from rest, where the field at s = 0 is too weak to start it
  NoFigure why;                  // why not, when it does not gain (or is not tracked)
  double crest_phase_deg = 0.0;  // in (-180, 180]
  double gain_mev = 0.0;         // at the crest
  double v0_mv = 0.0;            // A times the integral of |m|
  double transit_time_factor = 0.0;  // gain / (|q| V0)
};

// The amplitude that gives a wanted gain at its crest.
struct AmplitudeFigures {
  bool found = false;
  bool tracked = true;  // false: a phase needs more steps than the budget allows
  NoFigure why;         // why none was found (or none was tracked)
  double amplitude_mv_per_m = 0.0;
  double crest_phase_deg = 0.0;
};

// The gain at one amplitude and phase, or why there is none.
struct PhaseGain {
  enum class Outcome { gains, turns_back, not_tracked };
  Outcome outcome = Outcome::turns_back;
  double gain_mev = 0.0;
  double exit_phase_rad = 0.0;  // w t when the particle leaves through the last plane
};

// The particle's passage through one plane of the line, where it first reaches it: its time
// (t = 0 at s = 0) and the energy it gained before it. At v = c the time is s / c.
struct Passage {
  PhaseGain::Outcome outcome = PhaseGain::Outcome::turns_back;
  double time_ns = 0.0;
  double gain_mev = 0.0;
};

// F = the integral of m(s) e^{i k s} ds over the field's stretch, exactly for m linear
// between its points (s in cm, k in 1/cm). A point taken twice makes a step of m there.
std::complex<double> fourier_integral(const AxisField& field, double k);

// Sums taken along a tracked particle's path in the tracking's own steps: each rate is the
// derivative of its sum with respect to the RF phase u = w t (rad, 0 at s = 0), given where the
// particle is (s, cm), u and its speed (v / c). The rates feed nothing back into the path.
inline constexpr int kMostPathSums = 8;
using PathRates = std::function<void(double s_cm, double u_rad, double beta, double* rates)>;
struct PathSums {
  PhaseGain gain;
  std::array<double, kMostPathSums> sums{};
};

class AxisTracker {
 public:
  // frequency in MHz, > 0; without a particle, v = c and a charge of +e; a particle without
  // an energy is at v = c with its own charge. The budget is shared with the check's other
  // trackers; without one the tracker has its own.
  AxisTracker(AxisField field, double frequency_mhz, std::optional<Particle> particle,
              std::shared_ptr<StepBudget> budget = nullptr);

  // The energy gained through the map at one amplitude and phase; nothing when the particle
  // turns back inside it, or is not tracked.
  std::optional<double> gain_mev(double amplitude_mv_per_m, double phase_deg) const;
  PhaseGain gain(double amplitude_mv_per_m, double phase_deg) const;

  // Where the particle first reaches the plane at s (a plane of the line) at one amplitude
  // and phase: the line beyond it plays no part until then.
  Passage passage(double amplitude_mv_per_m, double phase_deg, double s_cm) const;

  // Why a particle from rest cannot start on this line (|m(0)| below kLeastStartingField);
  // nothing when it can, or is not from rest.
  std::optional<NoFigure> cannot_start() const;

  // The crest at one amplitude.
  CrestFigures crest(double amplitude_mv_per_m) const;

  // The amplitude, with its crest phase, whose crest gain is the wanted one (> 0 MeV). The
  // gain of a slow particle is not linear in the amplitude: it is solved for.
  AmplitudeFigures amplitude_for_gain(double wanted_gain_mev) const;

  int charge() const { return charge_of(particle_); }

  // The particle tracked at one amplitude and phase as gain() tracks it, with sums taken along
  // its path; nothing at v = c, whose path is s = c t.
  std::optional<PathSums> path_sums(double amplitude_mv_per_m, double phase_deg,
                                    const PathRates& rates) const;

  double angular_frequency() const { return angular_frequency_; }
  const std::optional<Particle>& particle() const { return particle_; }

 private:
  bool at_light_speed() const { return !particle_ || particle_->at_light_speed(); }
  PathSums follow(double amplitude, double phase_deg, const PathRates& rates) const;
  // The crest searched over every phase, or, near a phase, within 10 degrees of it (falling
  // back to every phase when the best lies at that window's edge).
  CrestFigures crest_search(double amplitude, std::optional<double> near_deg) const;
  // The amplitude solved for, each crest searched near the last one when warm.
  AmplitudeFigures solve_amplitude(double wanted_gain_mev, bool warm) const;

  AxisField field_;
  double frequency_mhz_ = 0.0;
  double angular_frequency_ = 0.0;  // rad/s
  std::optional<Particle> particle_;
  std::shared_ptr<StepBudget> budget_;
};

// The phase in degrees brought into (-180, 180].
double wrapped_phase_deg(double degrees);

}  // namespace cavmap
