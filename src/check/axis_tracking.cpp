#include "check/axis_tracking.h"

#include <algorithm>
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

constexpr double kSpeedOfLight = 299792458.0;  // m/s
constexpr double kMetresPerCm = 0.01;
constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

// The stepper's resolution: at most this much RF phase per step (rad), and at least one
// step between two planes, so that m is linear within every step. Fourth-order steps of
// 1/256 of a period leave errors of order 1e-9 of the gain.
constexpr double kPhasePerStep = 2.0 * std::numbers::pi / 256.0;
// A particle whose kinetic energy falls below this fraction of its entry energy has stopped:
// it would turn back before the next plane.
constexpr double kStoppedFraction = 1e-6;
// A particle that needs more steps than this crawls: it is taken as stopped.
constexpr long kMostSteps = 20'000'000;

// Phases tried before the crest is refined: every 5 degrees.
constexpr int kCoarsePhases = 72;

// v / c from the kinetic and rest energies, without the cancellation of 1 - 1/gamma^2.
double speed_over_c(double kinetic, double rest) {
  return std::sqrt(kinetic * (kinetic + 2.0 * rest)) / (kinetic + rest);
}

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

std::optional<ParticleKind> particle_named(std::string_view name) {
  if (name == "e") return ParticleKind{kElectronRestMev, -1};
  if (name == "p") return ParticleKind{kProtonRestMev, 1};
  // strtod rather than from_chars: every C++ library the program is built with has it.
  const std::string text(name);
  if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
  char* stop = nullptr;
  const double rest = std::strtod(text.c_str(), &stop);
  if (stop != text.c_str() + text.size() || !std::isfinite(rest) || rest <= 0.0) return std::nullopt;
  return ParticleKind{rest, 1};
}

std::string particle_text(const Particle& particle) {
  char energy[64];
  std::snprintf(energy, sizeof energy, "%.6g MeV ", particle.kinetic_mev);
  if (particle.kind.rest_mev == kElectronRestMev && particle.kind.charge == -1) {
    return std::string(energy) + "electrons";
  }
  if (particle.kind.rest_mev == kProtonRestMev && particle.kind.charge == 1) {
    return std::string(energy) + "protons";
  }
  // A particle named by its rest energy has charge +e, which the report says beside it.
  char rest[96];
  std::snprintf(rest, sizeof rest, "particles of rest energy %.9g MeV", particle.kind.rest_mev);
  return std::string(energy) + rest;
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

AxisTracker::AxisTracker(AxisField field, double frequency_mhz, std::optional<Particle> particle)
    : field_(std::move(field)),
      angular_frequency_(2.0 * std::numbers::pi * frequency_mhz * 1e6),
      particle_(particle) {}

std::optional<double> AxisTracker::gain_mev(double amplitude, double phase_deg) const {
  const double phase = phase_deg * kRadiansPerDegree;
  if (!particle_) {
    const double k = angular_frequency_ / kSpeedOfLight * kMetresPerCm;  // 1/cm
    const std::complex<double> f = fourier_integral(field_, k);
    return amplitude * kMetresPerCm * std::real(std::polar(1.0, phase) * f);
  }
  const double rest = particle_->kind.rest_mev;
  const double charge = particle_->kind.charge;
  const double entry = particle_->kinetic_mev;
  const double stopped = kStoppedFraction * entry;
  const double omega_over_c = angular_frequency_ / kSpeedOfLight;  // 1/m
  // The state: kinetic energy W (MeV) and the RF phase psi = w t (rad), along s (m).
  // dW/ds = q A m(s) cos(psi + phi), dpsi/ds = w / v(W).
  double energy = entry;
  double psi = 0.0;
  long steps = 0;
  for (std::size_t i = 0; i + 1 < field_.s_cm.size(); ++i) {
    const double s0 = field_.s_cm[i] * kMetresPerCm;
    const double s1 = field_.s_cm[i + 1] * kMetresPerCm;
    const double m0 = field_.m[i];
    const double slope = (field_.m[i + 1] - m0) / (s1 - s0);
    auto derivative = [&](double s, double w, double p, double& dw, double& dp) {
      if (!(w > stopped)) return false;
      dw = charge * amplitude * (m0 + slope * (s - s0)) * std::cos(p + phase);
      dp = omega_over_c / speed_over_c(w, rest);
      return true;
    };
    double s = s0;
    while (s < s1) {
      if (++steps > kMostSteps) return std::nullopt;
      const double reach = kPhasePerStep * speed_over_c(std::max(energy, stopped), rest) / omega_over_c;
      const double h = std::min(s1 - s, reach);
      double k1w, k1p, k2w, k2p, k3w, k3p, k4w, k4p;
      if (!derivative(s, energy, psi, k1w, k1p)) return std::nullopt;
      if (!derivative(s + h / 2, energy + h / 2 * k1w, psi + h / 2 * k1p, k2w, k2p)) return std::nullopt;
      if (!derivative(s + h / 2, energy + h / 2 * k2w, psi + h / 2 * k2p, k3w, k3p)) return std::nullopt;
      if (!derivative(s + h, energy + h * k3w, psi + h * k3p, k4w, k4p)) return std::nullopt;
      energy += h / 6 * (k1w + 2 * k2w + 2 * k3w + k4w);
      psi += h / 6 * (k1p + 2 * k2p + 2 * k3p + k4p);
      s = (h == s1 - s) ? s1 : s + h;
      if (!(energy > stopped)) return std::nullopt;
    }
  }
  return energy - entry;
}

CrestFigures AxisTracker::crest(double amplitude) const {
  return crest_search(amplitude, std::nullopt);
}

CrestFigures AxisTracker::crest_search(double amplitude, std::optional<double> near_deg) const {
  CrestFigures figures;
  const int magnitude_of_charge = std::abs(charge());
  figures.v0_mv = amplitude * absolute_integral_cm(field_) * kMetresPerCm;
  if (!particle_) {
    const double k = angular_frequency_ / kSpeedOfLight * kMetresPerCm;
    const std::complex<double> f = fourier_integral(field_, k);
    figures.gains = true;
    figures.gain_mev = amplitude * kMetresPerCm * std::abs(f);
    figures.crest_phase_deg = wrapped_phase_deg(-std::arg(f) / kRadiansPerDegree);
  } else {
    auto gain = [&](double phase) { return gain_mev(amplitude, phase); };
    // Every 5 degrees, or every 2 within 10 degrees of a phase near the crest.
    const int count = near_deg ? 11 : kCoarsePhases;
    const double step = near_deg ? 2.0 : 360.0 / kCoarsePhases;
    const double first = near_deg ? *near_deg - 10.0 : -180.0;
    int best = -1;
    double best_gain = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < count; ++i) {
      const std::optional<double> g = gain(first + step * i);
      if (g && *g > best_gain) {
        best_gain = *g;
        best = i;
      }
    }
    if (near_deg && (best <= 0 || best >= count - 1)) return crest_search(amplitude, std::nullopt);
    if (best < 0) {
      figures.reason = "the particle stops or turns back in the map at every phase";
      return figures;
    }
    const double centre = first + step * best;
    double phase = golden_maximum(gain, centre - step, centre + step, 1e-3);
    // Two parabolas through points a twentieth of a degree apart place the vertex to about
    // 1e-6 degree, where the flat top leaves golden sections at rounding noise.
    for (int round = 0; round < 2; ++round) {
      constexpr double h = 0.05;
      const std::optional<double> below = gain(phase - h);
      const std::optional<double> at = gain(phase);
      const std::optional<double> above = gain(phase + h);
      if (!below || !at || !above) break;
      const double curvature = *above - 2.0 * *at + *below;
      if (!(curvature < 0.0)) break;
      const double shift = h * (*below - *above) / (2.0 * curvature);
      if (std::abs(shift) > h) break;
      phase += shift;
    }
    const std::optional<double> g = gain(phase);
    if (!g) {
      figures.reason = "the particle stops or turns back in the map at every phase";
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
  if (!particle_) return solve_amplitude(wanted, false);
  // Each crest is searched near the last, which the crest of a slow particle follows as the
  // amplitude grows; the answer is then held against a search over every phase.
  AmplitudeFigures figures = solve_amplitude(wanted, true);
  if (figures.found) {
    const CrestFigures whole = crest(figures.amplitude_mv_per_m);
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
    figures.reason = "the map has no field on its axis";
    return figures;
  }
  if (!particle_) {  // the gain is A |F|: linear
    const CrestFigures unit = crest(1.0);
    if (!(unit.gain_mev > 0.0)) {
      figures.reason = "the field gives no gain at v = c";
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
  auto shortfall = [&](double amplitude, double& phase) {
    const CrestFigures c = crest_search(amplitude, warm ? last_crest : std::nullopt);
    if (c.gains) last_crest = c.crest_phase_deg;
    phase = c.crest_phase_deg;
    return (c.gains ? c.gain_mev : 0.0) - wanted;
  };
  double phase_low = 0.0;
  double phase_high = 0.0;
  double low = wanted / per_amplitude;
  double value_low = shortfall(low, phase_low);
  double high = low;
  double value_high = value_low;
  for (int doubling = 0; value_high < 0.0; ++doubling) {
    if (doubling == 40) {
      figures.reason = "no amplitude up to 1e12 times the least one gives the wanted gain";
      return figures;
    }
    low = high;
    value_low = value_high;
    phase_low = phase_high;
    high *= 2.0;
    value_high = shortfall(high, phase_high);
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
    char text[160];
    std::snprintf(text, sizeof text,
                  "the crest gain leaps over %.6g MeV at an amplitude of %.6g MV/m", wanted,
                  amplitude);
    figures.reason = text;
    return figures;
  }
  figures.found = true;
  figures.amplitude_mv_per_m = amplitude;
  figures.crest_phase_deg = phase;
  return figures;
}

}  // namespace cavmap
