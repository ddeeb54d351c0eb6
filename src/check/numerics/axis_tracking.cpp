#include "check/numerics/axis_tracking.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <numbers>
#include <utility>

namespace cavmap {
namespace {

constexpr double kMetresPerCm = 0.01;

// MV/m is MeV per metre for a unit charge: MeV per cm.
constexpr double kMevPerCmPerMvPerM = 0.01;

// The stepper's resolution: at most this much RF phase per step (rad). Fourth-order steps of
// 1/256 of a period leave errors of order 1e-9 of the gain.
constexpr double kPhasePerStep = 2.0 * pi / 256.0;
// A step that lands on a plane is found to within this fraction of a centimetre.
constexpr double kLandingTolerance = 1e-12;
constexpr int kMostLandingTries = 60;

// Phases tried before the crest is refined: every 5 degrees.
constexpr int kCoarsePhases = 72;

// The momentum (p c, MeV) of a kinetic energy, and back, without cancellation near rest.
double momentum_of(double kinetic, double rest) {
  return std::sqrt(kinetic * (kinetic + 2.0 * rest));
}
double kinetic_of(double momentum, double rest) {
  return momentum * momentum / (std::sqrt(momentum * momentum + rest * rest) + rest);
}
// v / c of a momentum, signed.
double speed_over_c(double momentum, double rest) {
  return momentum / std::sqrt(momentum * momentum + rest * rest);
}

constexpr NoFigure kTurnsBack{.cause = NoFigure::Cause::turns_back};

// The integral of f e^{i k s} over one interval of length h where f runs linearly from f0 to
// f1, s measured from the interval's start: h (f0 (P - Q) + f1 Q) with P the integral of
// e^{i theta x} and Q of x e^{i theta x} over x in [0, 1], theta = k h.
std::complex<double> linear_fourier_piece(double f0, double f1, double h, double k) {
  const double theta = k * h;
  std::complex<double> whole;
  std::complex<double> ramp;
  if (std::abs(theta) < 1e-3) {
    const std::complex<double> i{0.0, 1.0};
    whole = 1.0 + 0.5 * i * theta - theta * theta / 6.0;
    ramp = 0.5 + i * theta / 3.0 - theta * theta / 8.0;
  } else {
    const std::complex<double> i_theta{0.0, theta};
    const std::complex<double> phase = std::exp(i_theta);
    whole = (phase - 1.0) / i_theta;
    ramp = phase / i_theta - (phase - 1.0) / (i_theta * i_theta);
  }
  return h * (f0 * (whole - ramp) + f1 * ramp);
}

// Golden-section search for the largest of a function on [low, high]; nothing counts as
// minus infinity.
template <typename Function>
double golden_maximum(Function&& value, double low, double high, double tolerance) {
  constexpr double kRatio = 0.6180339887498949;
  auto at = [&](double x) {
    const std::optional<double> v = value(x);
    return v ? *v : -std::numeric_limits<double>::infinity();
  };
  double left = high - kRatio * (high - low);
  double right = low + kRatio * (high - low);
  double value_left = at(left);
  double value_right = at(right);
  while (high - low > tolerance) {
    if (value_left >= value_right) {
      high = right;
      right = left;
      value_right = value_left;
      left = high - kRatio * (high - low);
      value_left = at(left);
    } else {
      low = left;
      left = right;
      value_left = value_right;
      right = low + kRatio * (high - low);
      value_right = at(right);
    }
  }
  return value_left >= value_right ? left : right;
}

}  // namespace

// F = the integral of m(s) e^{i k s} ds over the map, exactly for m linear between planes
// (s in cm, k in 1/cm).
std::complex<double> fourier_integral(const AxisField& field, double k) {
  std::complex<double> total{0.0, 0.0};
  for (std::size_t i = 0; i + 1 < field.s_cm.size(); ++i) {
    const double h = field.s_cm[i + 1] - field.s_cm[i];
    total += std::exp(std::complex<double>{0.0, k * field.s_cm[i]}) *
             linear_fourier_piece(field.m[i], field.m[i + 1], h, k);
  }
  return total;
}

namespace {

// A positive, finite rest energy in MeV written in full (no blank before it).
std::optional<double> rest_energy_of(std::string_view name) {
  // strtod rather than from_chars: every C++ library the program is built with has it.
  const std::string text(name);
  if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
  char* stop = nullptr;
  const double rest = std::strtod(text.c_str(), &stop);
  if (stop != text.c_str() + text.size() || !std::isfinite(rest) || rest <= 0.0) return std::nullopt;
  return rest;
}

// A non-zero whole number with an optional sign, "-1", "+2", "3": nothing else.
std::optional<int> whole_charge_of(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  long long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > std::numeric_limits<int>::max()) return std::nullopt;
  }
  if (value == 0) return std::nullopt;
  return static_cast<int>(negative ? -value : value);
}

}  // namespace

std::optional<ParticleKind> particle_named(std::string_view name) {
  if (name == "e") return ParticleKind{electron_rest_mev, -1};
  if (name == "e+") return ParticleKind{electron_rest_mev, 1};
  if (name == "p") return ParticleKind{proton_rest_mev, 1};
  if (name == "H-") return ParticleKind{h_minus_rest_mev, -1};
  if (const std::size_t colon = name.find(':'); colon != std::string_view::npos) {
    const std::optional<double> rest = rest_energy_of(name.substr(0, colon));
    const std::optional<int> charge = whole_charge_of(name.substr(colon + 1));
    if (!rest || !charge) return std::nullopt;
    return ParticleKind{*rest, *charge};
  }
  const std::optional<double> rest = rest_energy_of(name);
  if (!rest) return std::nullopt;
  return ParticleKind{*rest, 1};
}

double entry_beta(const Particle& particle) {
  if (particle.at_light_speed()) return 1.0;
  const double rest = particle.kind.rest_mev;
  return speed_over_c(momentum_of(*particle.kinetic_mev, rest), rest);
}

NoFigure StepBudget::over() const {
  if (spent()) return {.cause = NoFigure::Cause::over_check_budget, .steps = per_check_};
  return {.cause = NoFigure::Cause::over_phase_budget, .steps = per_gain_};
}

double wrapped_phase_deg(double degrees) {
  double wrapped = std::fmod(degrees, 360.0);
  if (wrapped > 180.0) wrapped -= 360.0;
  if (wrapped <= -180.0) wrapped += 360.0;
  return wrapped;
}

AxisField mirrored_cell(const AxisField& half, int side) {
  // The half as the side -1 map holds it: from the mirror plane outward.
  AxisField outward = half;
  if (side == 1) {
    const double length = half.s_cm.empty() ? 0.0 : half.s_cm.back();
    std::reverse(outward.m.begin(), outward.m.end());
    std::reverse(outward.s_cm.begin(), outward.s_cm.end());
    for (double& s : outward.s_cm) s = length - s;
  }
  AxisField cell;
  if (outward.s_cm.empty()) return cell;
  const double length = outward.s_cm.back();
  const std::size_t n = outward.s_cm.size();
  for (std::size_t i = n; i-- > 0;) {  // the side 1 map: the mirror image, met first
    cell.s_cm.push_back(length - outward.s_cm[i]);
    cell.m.push_back(outward.m[i]);
  }
  for (std::size_t i = 1; i < n; ++i) {  // then the side -1 map, from the mirror plane on
    cell.s_cm.push_back(length + outward.s_cm[i]);
    cell.m.push_back(outward.m[i]);
  }
  return cell;
}

std::optional<double> constant_velocity_transit_time(const AxisField& field, double frequency_mhz,
                                                     double beta) {
  const double absolute = absolute_integral_cm(field);
  if (!(beta > 0.0) || !(absolute > 0.0)) return std::nullopt;
  const double k = 2.0 * std::numbers::pi * frequency_mhz * 1e6 / (beta * speed_of_light) *
                   kMetresPerCm;  // 1/cm
  return std::abs(fourier_integral(field, k)) / absolute;
}

double absolute_integral_cm(const AxisField& field) {
  double total = 0.0;
  for (std::size_t i = 0; i + 1 < field.s_cm.size(); ++i) {
    const double h = field.s_cm[i + 1] - field.s_cm[i];
    const double f0 = field.m[i];
    const double f1 = field.m[i + 1];
    if (f0 * f1 >= 0.0) {
      total += h * (std::abs(f0) + std::abs(f1)) / 2.0;
    } else {  // the line crosses zero inside: two triangles
      total += h * (f0 * f0 + f1 * f1) / (std::abs(f0) + std::abs(f1)) / 2.0;
    }
  }
  return total;
}

AxisTracker::AxisTracker(AxisField field, double frequency_mhz, std::optional<Particle> particle,
                         std::shared_ptr<StepBudget> budget)
    : field_(std::move(field)),
      frequency_mhz_(frequency_mhz),
      angular_frequency_(2.0 * pi * frequency_mhz * 1e6),
      particle_(particle),
      budget_(budget ? std::move(budget) : std::make_shared<StepBudget>()) {}

std::optional<NoFigure> AxisTracker::cannot_start() const {
  if (at_light_speed() || *particle_->kinetic_mev != 0.0 || field_.m.empty()) return std::nullopt;
  const double start = std::abs(field_.m.front());
  if (start >= kLeastStartingField) return std::nullopt;
  return NoFigure{.cause = NoFigure::Cause::cannot_start, .start_field = start};
}

std::optional<double> AxisTracker::gain_mev(double amplitude, double phase_deg) const {
  const PhaseGain result = gain(amplitude, phase_deg);
  if (result.outcome != PhaseGain::Outcome::gains) return std::nullopt;
  return result.gain_mev;
}

PhaseGain AxisTracker::gain(double amplitude, double phase_deg) const {
  return follow(amplitude, phase_deg, {}).gain;
}

std::optional<PathSums> AxisTracker::path_sums(double amplitude, double phase_deg,
                                               const PathRates& rates) const {
  if (at_light_speed()) return std::nullopt;
  return follow(amplitude, phase_deg, rates);
}

PathSums AxisTracker::follow(double amplitude, double phase_deg, const PathRates& rates) const {
  using Outcome = PhaseGain::Outcome;
  const double phase = phase_deg * radians_per_degree;
  if (at_light_speed()) {
    const double k = angular_frequency_ / speed_of_light * kMetresPerCm;  // 1/cm
    const std::complex<double> f = fourier_integral(field_, k);
    const double length = field_.s_cm.empty() ? 0.0 : field_.s_cm.back() - field_.s_cm.front();
    return {{Outcome::gains,
             charge() * amplitude * kMetresPerCm * std::real(std::polar(1.0, phase) * f),
             k * length},
            {}};
  }
  const std::size_t planes = field_.s_cm.size();
  if (planes < 2) return {{Outcome::gains, 0.0}, {}};
  const double rest = particle_->kind.rest_mev;
  const double entry = *particle_->kinetic_mev;
  // The independent variable is the RF phase u = w t (rad), from 0 where the particle
  // crosses s = 0; the state the position s (cm) and the momentum P = p c (MeV):
  //   ds/du = L v/c,   dP/du = q A L m(s) cos(u + phi),   L = c / w (cm per radian).
  const double per_radian = speed_of_light_cm_per_s / angular_frequency_;
  const double push = particle_->kind.charge * amplitude * kMevPerCmPerMvPerM * per_radian;
  if (entry == 0.0) {
    // From rest the particle moves only where the field at s = 0 pushes it forward. At +-90
    // degrees (cos phi taken as 0 there, where radians leave it a rounding off) the field is
    // 0 at the start and then pushes it forward where q A m(0) sin phi < 0: the limit of the
    // phases that start it, and so the phase of the largest gain of a particle from rest.
    const double wrapped = wrapped_phase_deg(phase_deg);
    const double forward = std::abs(wrapped) == 90.0
                               ? -push * field_.m.front() * (wrapped > 0 ? 1.0 : -1.0)
                               : push * field_.m.front() * std::cos(phase);
    if (cannot_start() || !(forward > 0.0)) {
      return {{Outcome::turns_back, 0.0}, {}};
    }
  }
  struct State {
    double s;
    double momentum;
    std::array<double, kMostPathSums> sums;
  };
  // The rates of the sums at one point of the path: u the phase, P the momentum.
  const auto sum_rates = [&](double s, double u, double momentum) {
    std::array<double, kMostPathSums> values{};
    if (rates) rates(s, u, speed_over_c(momentum, rest), values.data());
    return values;
  };
  // One fourth-order step of h in u from u0, m read on the line of the plane interval
  // [s_cm[i], s_cm[i + 1]] (continued beyond it: the steps that reach past a plane are cut
  // to end on it, so only the line within it counts).
  const auto step = [&](const State& from, double u0, double h, std::size_t i) {
    const double s0 = field_.s_cm[i];
    const double m0 = field_.m[i];
    const double slope = (field_.m[i + 1] - m0) / (field_.s_cm[i + 1] - s0);
    const auto ds = [&](double momentum) { return per_radian * speed_over_c(momentum, rest); };
    const auto dp = [&](double s, double u) {
      return push * (m0 + slope * (s - s0)) * std::cos(u + phase);
    };
    const double s1 = ds(from.momentum), p1 = dp(from.s, u0);
    const double s2 = ds(from.momentum + h / 2 * p1), p2 = dp(from.s + h / 2 * s1, u0 + h / 2);
    const double s3 = ds(from.momentum + h / 2 * p2), p3 = dp(from.s + h / 2 * s2, u0 + h / 2);
    const double s4 = ds(from.momentum + h * p3), p4 = dp(from.s + h * s3, u0 + h);
    State to{from.s + h / 6 * (s1 + 2 * s2 + 2 * s3 + s4),
             from.momentum + h / 6 * (p1 + 2 * p2 + 2 * p3 + p4), from.sums};
    if (rates) {  // the same stages, the sums feeding nothing back
      const auto q1 = sum_rates(from.s, u0, from.momentum);
      const auto q2 = sum_rates(from.s + h / 2 * s1, u0 + h / 2, from.momentum + h / 2 * p1);
      const auto q3 = sum_rates(from.s + h / 2 * s2, u0 + h / 2, from.momentum + h / 2 * p2);
      const auto q4 = sum_rates(from.s + h * s3, u0 + h, from.momentum + h * p3);
      for (int j = 0; j < kMostPathSums; ++j) {
        to.sums[j] += h / 6 * (q1[j] + 2 * q2[j] + 2 * q3[j] + q4[j]);
      }
    }
    return to;
  };
  long steps = 0;
  const auto take_step = [&]() { return ++steps <= budget_->per_gain() && budget_->take(); };
  // The plane intervals of some length, in order (a plane taken twice makes one of none).
  std::vector<std::size_t> intervals;
  for (std::size_t i = 0; i + 1 < planes; ++i) {
    if (field_.s_cm[i + 1] > field_.s_cm[i]) intervals.push_back(i);
  }
  if (intervals.empty()) return {{Outcome::gains, 0.0}, {}};
  State state{field_.s_cm.front(), momentum_of(entry, rest), {}};
  double u = 0.0;
  std::size_t at = 0;  // in intervals
  // The particle is followed until it leaves the map: through its last plane (it gains) or
  // back through its first (it turns back). A particle that stops for a moment and is then
  // pushed on again is followed through that.
  while (true) {
    const std::size_t i = intervals[at];
    const double lower = field_.s_cm[i];
    const double upper = field_.s_cm[i + 1];
    if (!take_step()) return {{Outcome::not_tracked, 0.0}, {}};
    const State next = step(state, u, kPhasePerStep, i);
    if (next.s < upper && next.s > lower) {
      state = next;
      u += kPhasePerStep;
      continue;
    }
    if (next.s == lower && next.momentum >= 0.0) {  // still at the plane it started from
      state = next;
      u += kPhasePerStep;
      continue;
    }
    const bool forward = next.s >= upper;
    if (!forward && at == 0) return {{Outcome::turns_back, 0.0}, {}};
    const double target = forward ? upper : lower;
    // The part of the step that ends on the plane passed, kept between a part that stays
    // within (low) and one that passes (high), by Newton's steps on ds/du.
    const auto passes = [&](double s) { return forward ? s >= target : s < target; };
    double low = 0.0;
    double high = kPhasePerStep;
    double h = kPhasePerStep * (target - state.s) / (next.s - state.s);
    State landed = next;
    for (int tries = 0; tries < kMostLandingTries; ++tries) {
      if (!(h > low && h < high)) h = (low + high) / 2;
      if (!take_step()) return {{Outcome::not_tracked, 0.0}, {}};
      const State trial = step(state, u, h, i);
      const double miss = trial.s - target;
      if (passes(trial.s) ||
          std::abs(miss) <= kLandingTolerance * std::max(1.0, std::abs(target))) {
        high = h;
        landed = trial;
        if (std::abs(miss) <= kLandingTolerance * std::max(1.0, std::abs(target))) break;
      } else {
        low = h;
      }
      const double speed = per_radian * speed_over_c(trial.momentum, rest);
      h = speed != 0.0 ? h - miss / speed : (low + high) / 2;
    }
    state = {target, landed.momentum, landed.sums};
    u += high;
    if (!forward) {
      --at;
    } else if (++at == intervals.size()) {
      break;
    }
  }
  return {{Outcome::gains, kinetic_of(state.momentum, rest) - entry, u}, state.sums};
}

Passage AxisTracker::passage(double amplitude, double phase_deg, double s_cm) const {
  // The line up to that plane: until the particle first reaches it, nothing beyond acts on it.
  AxisField before;
  for (std::size_t i = 0; i < field_.s_cm.size() && field_.s_cm[i] <= s_cm; ++i) {
    before.s_cm.push_back(field_.s_cm[i]);
    before.m.push_back(field_.m[i]);
  }
  const PhaseGain through = AxisTracker(std::move(before), frequency_mhz_, particle_, budget_)
                                .gain(amplitude, phase_deg);
  Passage result;
  result.outcome = through.outcome;
  result.gain_mev = through.gain_mev;
  result.time_ns = through.exit_phase_rad / angular_frequency_ * 1e9;
  return result;
}

CrestFigures AxisTracker::crest(double amplitude) const {
  return crest_search(amplitude, std::nullopt);
}

CrestFigures AxisTracker::crest_search(double amplitude, std::optional<double> near_deg) const {
  CrestFigures figures;
  const int magnitude_of_charge = std::abs(charge());
  figures.v0_mv = amplitude * absolute_integral_cm(field_) * kMetresPerCm;
  if (at_light_speed()) {
    // q Re(e^{i phi} F) is largest at phi = -arg F for q > 0, half a turn away for q < 0.
    const double k = angular_frequency_ / speed_of_light * kMetresPerCm;
    const std::complex<double> f = fourier_integral(field_, k);
    const double turn = charge() < 0 ? 180.0 : 0.0;
    figures.gains = true;
    figures.gain_mev = magnitude_of_charge * amplitude * kMetresPerCm * std::abs(f);
    figures.crest_phase_deg = wrapped_phase_deg(-std::arg(f) / radians_per_degree + turn);
  } else {
    if (const std::optional<NoFigure> why = cannot_start()) {
      figures.cannot_start = true;
      figures.why = *why;
      return figures;
    }
    // A phase not tracked leaves the crest unknown: the search ends there.
    bool not_tracked = false;
    auto gain_at = [&](double phase) -> std::optional<double> {
      if (not_tracked) return std::nullopt;
      const PhaseGain result = gain(amplitude, phase);
      if (result.outcome == PhaseGain::Outcome::not_tracked) not_tracked = true;
      if (result.outcome != PhaseGain::Outcome::gains) return std::nullopt;
      return result.gain_mev;
    };
    const auto untracked = [&]() {
      CrestFigures none;
      none.v0_mv = figures.v0_mv;
      none.tracked = false;
      none.why = budget_->over();
      return none;
    };
    // Every 5 degrees, or every 2 within 10 degrees of a phase near the crest.
    const int count = near_deg ? 11 : kCoarsePhases;
    const double step = near_deg ? 2.0 : 360.0 / kCoarsePhases;
    const double first = near_deg ? *near_deg - 10.0 : -180.0;
    int best = -1;
    double best_gain = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < count && !not_tracked; ++i) {
      const std::optional<double> g = gain_at(first + step * i);
      if (g && *g > best_gain) {
        best_gain = *g;
        best = i;
      }
    }
    if (not_tracked) return untracked();
    if (near_deg && (best <= 0 || best >= count - 1)) return crest_search(amplitude, std::nullopt);
    if (best < 0) {
      figures.why = kTurnsBack;
      return figures;
    }
    const double centre = first + step * best;
    double phase = golden_maximum(gain_at, centre - step, centre + step, 1e-3);
    // Two parabolas through points a twentieth of a degree apart place the vertex to about
    // 1e-6 degree, where the flat top leaves golden sections at rounding noise.
    for (int round = 0; round < 2 && !not_tracked; ++round) {
      constexpr double h = 0.05;
      const std::optional<double> below = gain_at(phase - h);
      const std::optional<double> at = gain_at(phase);
      const std::optional<double> above = gain_at(phase + h);
      if (!below || !at || !above) break;
      const double curvature = *above - 2.0 * *at + *below;
      if (!(curvature < 0.0)) break;
      const double shift = h * (*below - *above) / (2.0 * curvature);
      if (std::abs(shift) > h) break;
      phase += shift;
    }
    const std::optional<double> g = gain_at(phase);
    if (not_tracked) return untracked();
    if (!g) {
      figures.why = kTurnsBack;
      return figures;
    }
    figures.gains = true;
    figures.gain_mev = *g;
    figures.crest_phase_deg = wrapped_phase_deg(phase);
  }
  figures.transit_time_factor =
      figures.v0_mv > 0.0 ? figures.gain_mev / (magnitude_of_charge * figures.v0_mv) : 0.0;
  return figures;
}

AmplitudeFigures AxisTracker::amplitude_for_gain(double wanted) const {
  if (at_light_speed()) return solve_amplitude(wanted, false);
  // Each crest is searched near the last, which the crest of a slow particle follows as the
  // amplitude grows; the answer is then held against a search over every phase.
  AmplitudeFigures figures = solve_amplitude(wanted, true);
  if (!figures.tracked) return figures;
  if (figures.found) {
    const CrestFigures whole = crest(figures.amplitude_mv_per_m);
    if (!whole.tracked) {
      figures.found = false;
      figures.tracked = false;
      figures.why = whole.why;
      return figures;
    }
    if (whole.gains && std::abs(whole.gain_mev - wanted) <= 1e-6 * wanted) {
      figures.crest_phase_deg = whole.crest_phase_deg;
      return figures;
    }
  }
  return solve_amplitude(wanted, false);
}

AmplitudeFigures AxisTracker::solve_amplitude(double wanted, bool warm) const {
  AmplitudeFigures figures;
  const double per_amplitude = absolute_integral_cm(field_) * kMetresPerCm * std::abs(charge());
  if (!(wanted > 0.0) || !(per_amplitude > 0.0)) {
    figures.why = {.cause = NoFigure::Cause::no_axis_field};
    return figures;
  }
  if (const std::optional<NoFigure> why = cannot_start()) {
    figures.why = *why;
    return figures;
  }
  if (at_light_speed()) {  // the gain is |q| A |F|: linear
    const CrestFigures unit = crest(1.0);
    if (!(unit.gain_mev > 0.0)) {
      figures.why = {.cause = NoFigure::Cause::no_gain_at_light};
      return figures;
    }
    figures.found = true;
    figures.amplitude_mv_per_m = wanted / unit.gain_mev;
    figures.crest_phase_deg = unit.crest_phase_deg;
    return figures;
  }
  // The crest gain can never exceed |q| A times the integral of |m|: below this amplitude it
  // falls short, which brackets the root from below.
  std::optional<double> last_crest;
  bool not_tracked = false;
  auto shortfall = [&](double amplitude, double& phase) {
    if (not_tracked) return 0.0;
    const CrestFigures c = crest_search(amplitude, warm ? last_crest : std::nullopt);
    if (!c.tracked) {
      not_tracked = true;
      figures.tracked = false;
      figures.why = c.why;
      return 0.0;
    }
    if (c.gains) last_crest = c.crest_phase_deg;
    phase = c.crest_phase_deg;
    return (c.gains ? c.gain_mev : 0.0) - wanted;
  };
  double phase_low = 0.0;
  double phase_high = 0.0;
  double low = wanted / per_amplitude;
  double value_low = shortfall(low, phase_low);
  if (not_tracked) return figures;
  double high = low;
  double value_high = value_low;
  for (int doubling = 0; value_high < 0.0; ++doubling) {
    if (doubling == 40) {
      figures.why = {.cause = NoFigure::Cause::no_amplitude};
      return figures;
    }
    low = high;
    value_low = value_high;
    phase_low = phase_high;
    high *= 2.0;
    value_high = shortfall(high, phase_high);
    if (not_tracked) return figures;
  }
  if (value_high == 0.0) {
    figures.found = true;
    figures.amplitude_mv_per_m = high;
    figures.crest_phase_deg = phase_high;
    return figures;
  }
  // Regula falsi, Illinois variant: the gain curves, so the stale end is halved.
  int stale_side = 0;
  double amplitude = high;
  double phase = phase_high;
  double value = value_high;
  for (int iteration = 0; iteration < 200; ++iteration) {
    amplitude = (low * value_high - high * value_low) / (value_high - value_low);
    value = shortfall(amplitude, phase);
    if (not_tracked) return figures;
    if (std::abs(value) <= 1e-10 * wanted || high - low <= 1e-13 * high) break;
    if ((value < 0.0) == (value_low < 0.0)) {
      low = amplitude;
      value_low = value;
      if (stale_side == -1) value_high /= 2.0;
      stale_side = -1;
    } else {
      high = amplitude;
      value_high = value;
      if (stale_side == 1) value_low /= 2.0;
      stale_side = 1;
    }
  }
  if (!(std::abs(value) <= 1e-6 * wanted)) {
    // The crest gain leaps over the wanted one: the crest moves to another kind of orbit.
    figures.why = {.cause = NoFigure::Cause::gain_leaps, .wanted_mev = wanted,
                   .amplitude_mv_per_m = amplitude};
    return figures;
  }
  figures.found = true;
  figures.amplitude_mv_per_m = amplitude;
  figures.crest_phase_deg = phase;
  return figures;
}

}  // namespace cavmap
