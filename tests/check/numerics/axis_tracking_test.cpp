#include "check/numerics/axis_tracking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>

#include "tm011_mode.h"

namespace cavmap {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kLightCmPerSecond = 29979245800.0;

// ---------------------------------------------------------------------------------------
// An independent reference: the particle followed in time rather than along s, by its
// momentum (p c, MeV) and position, with fourth-order steps of a fixed fraction of the RF
// period, reading the field in closed form rather than between planes, until the particle
// leaves the map: back through its entrance (no gain) or through its end, where the last step
// is cut so that it ends exactly there.

using OnAxisField = std::function<double(double s_cm)>;  // m(s)

std::optional<double> reference_gain(const OnAxisField& m, double length_cm, double frequency_mhz,
                                     ParticleKind kind, double kinetic_mev, double amplitude,
                                     double phase_deg, double* arrival_ns = nullptr) {
  const double omega = 2.0 * kPi * frequency_mhz * 1e6;
  const double phase = phase_deg * kPi / 180.0;
  const double rest = kind.rest_mev;
  const double c = kLightCmPerSecond;
  // d(pc)/dt = q E c, with E in MV/m = 0.01 MeV/cm per unit charge: MeV/s.
  auto force = [&](double s, double t) {
    return kind.charge * amplitude * 0.01 * m(s) * std::cos(omega * t + phase) * c;
  };
  auto velocity = [&](double p) { return c * p / std::sqrt(p * p + rest * rest); };
  const double entry = std::sqrt(kinetic_mev * (kinetic_mev + 2.0 * rest));
  auto step = [&](double& s, double& p, double& t, double dt) {
    const double v1 = velocity(p), f1 = force(s, t);
    const double v2 = velocity(p + dt / 2 * f1), f2 = force(s + dt / 2 * v1, t + dt / 2);
    const double v3 = velocity(p + dt / 2 * f2), f3 = force(s + dt / 2 * v2, t + dt / 2);
    const double v4 = velocity(p + dt * f3), f4 = force(s + dt * v3, t + dt);
    s += dt / 6 * (v1 + 2 * v2 + 2 * v3 + v4);
    p += dt / 6 * (f1 + 2 * f2 + 2 * f3 + f4);
    t += dt;
  };
  const double dt = 1.0 / (frequency_mhz * 1e6) / 4000.0;
  double s = 0.0, p = entry, t = 0.0;
  for (long n = 0; n < 100'000'000; ++n) {
    double s_next = s, p_next = p, t_next = t;
    step(s_next, p_next, t_next, dt);
    if (s_next < 0.0) return std::nullopt;  // back out through the entrance
    if (s_next >= length_cm) {
      // Shorten the last step until it lands on the end.
      double fraction = (length_cm - s) / (s_next - s);
      for (int i = 0; i < 30; ++i) {
        double s_try = s, p_try = p, t_try = t;
        step(s_try, p_try, t_try, fraction * dt);
        fraction += (length_cm - s_try) / velocity(p_try) / dt;
        if (std::abs(s_try - length_cm) < 1e-13) {
          p_next = p_try;
          break;
        }
      }
      double s_end = s, p_end = p, t_end = t;
      step(s_end, p_end, t_end, fraction * dt);
      if (arrival_ns) *arrival_ns = t_end * 1e9;
      return std::sqrt(p_end * p_end + rest * rest) - rest - kinetic_mev;
    }
    s = s_next;
    p = p_next;
    t = t_next;
  }
  return std::nullopt;
}

AxisField sampled(const OnAxisField& m, double length_cm, int planes) {
  AxisField field;
  for (int i = 0; i < planes; ++i) {
    const double s = length_cm * i / (planes - 1);
    field.s_cm.push_back(s);
    field.m.push_back(m(s));
  }
  return field;
}

// The bundled sample's on-axis field, EZ / EMAX along the whole TM011 cavity.
double tm011_axis(double s) { return std::cos(tm011::kLongitudinalWavenumber * s); }

// F = the integral of cos(kz s) e^{i k s} over [a, b], in closed form.
std::complex<double> cosine_fourier(double kz, double k, double a, double b) {
  const std::complex<double> i{0.0, 1.0};
  auto part = [&](double q) {  // the integral of e^{i q s} / 2
    return (std::exp(i * q * b) - std::exp(i * q * a)) / (2.0 * i * q);
  };
  return part(k + kz) + part(k - kz);
}

// Every way of naming a particle, and what is refused: the charge is a non-zero whole
// number of e, the rest energy positive and finite, and nothing may follow either.
TEST(ParticleNamed, EveryFormAndItsRefusals) {
  const struct {
    const char* name;
    double rest_mev;
    int charge;
  } named[] = {
      {"e", electron_rest_mev, -1},
      {"e+", electron_rest_mev, 1},
      {"p", proton_rest_mev, 1},
      {"H-", 939.294, -1},
      {"1875.6", 1875.6, 1},
      {"939.294:-1", 939.294, -1},
      {"3727.379:+2", 3727.379, 2},
      {"3727.379:2", 3727.379, 2},
      {"0.511:-1", 0.511, -1},
      {"1e3:-12", 1000.0, -12},
  };
  for (const auto& c : named) {
    SCOPED_TRACE(c.name);
    const std::optional<ParticleKind> kind = particle_named(c.name);
    ASSERT_TRUE(kind);
    EXPECT_DOUBLE_EQ(kind->rest_mev, c.rest_mev);
    EXPECT_EQ(kind->charge, c.charge);
  }
  for (const char* refused :
       {"", "E", "proton", "0", "-1", "nan", "inf", "3x", "h-", "H+", "e-", "p+", " 938",
        "939.294:0", "939.294:+0", "939.294:-0.5", "939.294:1.0", "939.294:", ":1", "939.294:-",
        "939.294:+-1", "939.294: -1", "939.294 :-1", "939.294:-1 ", "939.294:-1:2", "0:1",
        "-939.294:1", "nan:1", "inf:1", "939.294:e", "939.294:99999999999", "e:-1", "p:1"}) {
    EXPECT_FALSE(particle_named(refused)) << "'" << refused << "'";
  }
}

TEST(WrappedPhase, FallsInTheHalfOpenInterval) {
  EXPECT_DOUBLE_EQ(wrapped_phase_deg(180.0), 180.0);
  EXPECT_DOUBLE_EQ(wrapped_phase_deg(-180.0), 180.0);
  EXPECT_DOUBLE_EQ(wrapped_phase_deg(190.0), -170.0);
  EXPECT_DOUBLE_EQ(wrapped_phase_deg(-540.0), 180.0);
  EXPECT_DOUBLE_EQ(wrapped_phase_deg(30.0), 30.0);
}

// v = c through the sample: the gain, crest and T of the closed form, at the cavity's own
// frequency. The planes are fine enough that reading between them costs under 1e-6.
TEST(AxisTracking, SpeedOfLightThroughTheSampleIsTheClosedForm) {
  const double length = tm011::kCavityLength;
  const AxisTracker tracker(sampled(tm011_axis, length, 4001), tm011::frequency_mhz(), std::nullopt);
  const double k = 2.0 * kPi * tm011::frequency_mhz() * 1e6 / kLightCmPerSecond;
  const std::complex<double> f = cosine_fourier(tm011::kLongitudinalWavenumber, k, 0.0, length);
  const double amplitude = tm011::kPeakEz;
  const CrestFigures crest = tracker.crest(amplitude);
  ASSERT_TRUE(crest.gains);
  EXPECT_NEAR(crest.gain_mev, amplitude * 0.01 * std::abs(f), 1e-6 * crest.gain_mev);
  EXPECT_NEAR(crest.crest_phase_deg, -std::arg(f) * 180.0 / kPi, 1e-5);
  const double v0 = amplitude * 0.01 * 2.0 * length / kPi;  // the integral of |cos|
  EXPECT_NEAR(crest.v0_mv, v0, 1e-6 * v0);
  EXPECT_NEAR(crest.transit_time_factor, std::abs(f) / (2.0 * length / kPi), 1e-6);
  // Off the crest by an angle, the gain falls as its cosine.
  EXPECT_NEAR(*tracker.gain_mev(amplitude, crest.crest_phase_deg + 60.0), crest.gain_mev / 2.0,
              1e-9);
  const AmplitudeFigures wanted = tracker.amplitude_for_gain(1.0);
  ASSERT_TRUE(wanted.found);
  EXPECT_NEAR(wanted.amplitude_mv_per_m, 1.0 / (0.01 * std::abs(f)), 1e-5);
  EXPECT_NEAR(wanted.crest_phase_deg, crest.crest_phase_deg, 1e-9);
}

// At v = c the gain of a charge q is q A Re(e^{i phi} F): the same closed form through the
// sample scaled by |q|, the crest at -arg F for a positive charge and half a turn away for a
// negative one, T unchanged, the amplitude for a wanted gain divided by |q|.
TEST(AxisTracking, AtSpeedOfLightTheChargeSignTurnsTheCrestHalfATurn) {
  const double length = tm011::kCavityLength;
  const AxisField field = sampled(tm011_axis, length, 4001);
  const double k = 2.0 * kPi * tm011::frequency_mhz() * 1e6 / kLightCmPerSecond;
  const std::complex<double> f = cosine_fourier(tm011::kLongitudinalWavenumber, k, 0.0, length);
  const double amplitude = tm011::kPeakEz;
  const double positive_crest = -std::arg(f) * 180.0 / kPi;
  for (const ParticleKind kind :
       {ParticleKind{electron_rest_mev, -1}, ParticleKind{electron_rest_mev, 1},
        ParticleKind{h_minus_rest_mev, -1}, ParticleKind{3727.379, 2}, ParticleKind{1.0, -3}}) {
    SCOPED_TRACE(kind.charge);
    const AxisTracker tracker(field, tm011::frequency_mhz(), at_light_speed(kind));
    const double q = kind.charge;
    const double crest_gain = std::abs(q) * amplitude * 0.01 * std::abs(f);
    for (const double phase : {-150.0, -40.0, 0.0, 75.0, 180.0}) {
      const double closed =
          q * amplitude * 0.01 * std::real(std::polar(1.0, phase * kPi / 180.0) * f);
      EXPECT_NEAR(*tracker.gain_mev(amplitude, phase), closed, 1e-6 * crest_gain);
    }
    const CrestFigures crest = tracker.crest(amplitude);
    ASSERT_TRUE(crest.gains);
    EXPECT_NEAR(crest.gain_mev, crest_gain, 1e-6 * crest.gain_mev);
    const double expected = q < 0 ? positive_crest + 180.0 : positive_crest;
    EXPECT_NEAR(wrapped_phase_deg(crest.crest_phase_deg - expected), 0.0, 1e-5);
    EXPECT_NEAR(crest.transit_time_factor, std::abs(f) / (2.0 * length / kPi), 1e-6);
    const AmplitudeFigures wanted = tracker.amplitude_for_gain(1.0);
    ASSERT_TRUE(wanted.found);
    EXPECT_NEAR(wanted.amplitude_mv_per_m, 1.0 / (std::abs(q) * 0.01 * std::abs(f)), 1e-5);
    EXPECT_NEAR(wanted.crest_phase_deg, crest.crest_phase_deg, 1e-9);
  }
  // Without a particle: +e, as a proton at v = c.
  const AxisTracker plain(field, tm011::frequency_mhz(), std::nullopt);
  EXPECT_NEAR(plain.crest(amplitude).crest_phase_deg, positive_crest, 1e-5);
}

// A slow particle of charge -q at phase phi is pushed as one of +q at phi + 180 degrees: the
// H- ion's crest lies half a turn from that of a positive ion of its rest energy, with the
// same gain.
TEST(AxisTracking, ANegativeChargeCrestsHalfATurnFromAPositiveOne) {
  const double half = tm011::kCavityLength / 2.0;
  const AxisField field = sampled(tm011_axis, half, 401);
  const AxisTracker negative(field, 402.5, Particle{{h_minus_rest_mev, -1}, 2.5});
  const AxisTracker positive(field, 402.5, Particle{{h_minus_rest_mev, 1}, 2.5});
  const CrestFigures minus = negative.crest(tm011::kPeakEz);
  const CrestFigures plus = positive.crest(tm011::kPeakEz);
  ASSERT_TRUE(minus.gains && plus.gains);
  EXPECT_NEAR(minus.gain_mev, plus.gain_mev, 1e-9 * plus.gain_mev);
  EXPECT_NEAR(wrapped_phase_deg(minus.crest_phase_deg - plus.crest_phase_deg - 180.0), 0.0, 1e-4);
}

// T(beta) = |the integral of m(s) e^{i w s/(beta c)} ds| / the integral of |m|, of the field
// linear between the planes: against the integral taken directly here, by the midpoint rule
// over many small steps of the line between each pair of planes, for a few planes of a field
// that changes sign, at several speeds; against the closed form on the sample, at beta = 1 the
// v = c T; and the entry's beta of a particle.
TEST(ConstantVelocityTransitTime, IsTheDirectIntegralAtTheEntrySpeed) {
  const AxisField coarse{{0.0, 0.7, 1.5, 2.6, 3.0}, {0.2, 1.0, 0.4, -0.6, -0.1}};
  const double frequency = 402.5;
  for (const double beta : {0.05, 0.0728541, 0.3, 1.0}) {
    SCOPED_TRACE(beta);
    const double k = 2.0 * kPi * frequency * 1e6 / (beta * kLightCmPerSecond);
    std::complex<double> oscillating{0.0, 0.0};
    double absolute = 0.0;
    constexpr int kSteps = 20000;
    for (std::size_t i = 0; i + 1 < coarse.s_cm.size(); ++i) {
      const double h = (coarse.s_cm[i + 1] - coarse.s_cm[i]) / kSteps;
      for (int n = 0; n < kSteps; ++n) {
        const double x = (n + 0.5) / kSteps;
        const double s = coarse.s_cm[i] + (n + 0.5) * h;
        const double m = coarse.m[i] + (coarse.m[i + 1] - coarse.m[i]) * x;
        oscillating += h * m * std::exp(std::complex<double>{0.0, k * s});
        absolute += h * std::abs(m);
      }
    }
    const std::optional<double> t = constant_velocity_transit_time(coarse, frequency, beta);
    ASSERT_TRUE(t);
    EXPECT_NEAR(*t, std::abs(oscillating) / absolute, 1e-6);
  }
  EXPECT_FALSE(constant_velocity_transit_time(coarse, frequency, 0.0));
  EXPECT_FALSE(constant_velocity_transit_time(AxisField{{0.0, 1.0}, {0.0, 0.0}}, frequency, 0.5));

  const double length = tm011::kCavityLength;
  const AxisField sample = sampled(tm011_axis, length, 4001);
  const double beta = 0.6;
  const double k = 2.0 * kPi * tm011::frequency_mhz() * 1e6 / (beta * kLightCmPerSecond);
  const double closed = std::abs(cosine_fourier(tm011::kLongitudinalWavenumber, k, 0.0, length)) /
                        (2.0 * length / kPi);
  EXPECT_NEAR(*constant_velocity_transit_time(sample, tm011::frequency_mhz(), beta), closed, 1e-6);
  const AxisTracker v_c(sample, tm011::frequency_mhz(), std::nullopt);
  EXPECT_NEAR(*constant_velocity_transit_time(sample, tm011::frequency_mhz(), 1.0),
              v_c.crest(1.0).transit_time_factor, 1e-12);

  const double gamma = 1.0 + 2.5 / proton_rest_mev;
  EXPECT_NEAR(entry_beta(Particle{{proton_rest_mev, 1}, 2.5}),
              std::sqrt(1.0 - 1.0 / (gamma * gamma)), 1e-12);
  EXPECT_EQ(entry_beta(Particle{{proton_rest_mev, 1}, 0.0}), 0.0);
  EXPECT_EQ(entry_beta(at_light_speed({electron_rest_mev, -1})), 1.0);
}

struct Case {
  const char* story;
  OnAxisField m;
  double length_cm;
  int planes;
  double frequency_mhz;
  ParticleKind kind;
  double kinetic_mev;
  double amplitude;
  double wanted_gain_mev;
};

std::vector<Case> cases() {
  const double half = tm011::kCavityLength / 2.0;
  const OnAxisField half_cell = tm011_axis;  // from its mid-plane at s = 0 to s = half
  // The cell the half and its mirror image make, from s = 0 to 2 half.
  const OnAxisField cell = [half](double s) { return tm011_axis(s - half); };
  const ParticleKind electron{electron_rest_mev, -1};
  const ParticleKind proton{proton_rest_mev, 1};
  const ParticleKind h_minus{h_minus_rest_mev, -1};
  const ParticleKind positron{electron_rest_mev, 1};
  return {
      {"2.5 MeV H- ions through the half cell at 402.5 MHz", half_cell, half, 1001, 402.5, h_minus,
       2.5, tm011::kPeakEz, 0.25},
      {"0.2 MeV positrons through the sample", tm011_axis, tm011::kCavityLength, 2001,
       tm011::frequency_mhz(), positron, 0.2, tm011::kPeakEz, 0.25},
      {"0.2 MeV electrons through the sample", tm011_axis, tm011::kCavityLength, 2001,
       tm011::frequency_mhz(), electron, 0.2, tm011::kPeakEz, 0.25},
      {"10 MeV electrons through the sample", tm011_axis, tm011::kCavityLength, 2001,
       tm011::frequency_mhz(), electron, 10.0, tm011::kPeakEz, 1.0},
      {"2.5 MeV protons through the half cell at 402.5 MHz", half_cell, half, 1001, 402.5, proton,
       2.5, tm011::kPeakEz, 0.25},
      {"2.5 MeV protons through the whole cell at 402.5 MHz", cell, 2.0 * half, 2001, 402.5,
       proton, 2.5, tm011::kPeakEz, 0.25},
      {"0.3 MeV protons slowed hard in the cell", cell, 2.0 * half, 2001, 402.5, proton, 0.3,
       tm011::kPeakEz, 0.005},
  };
}

// Massive particles: the stepper against the time-domain reference at many phases, and the
// crest it finds is the reference's largest gain.
TEST(AxisTracking, MassiveParticlesAgreeWithAnIndependentIntegration) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.story);
    const Particle particle{c.kind, c.kinetic_mev};
    const AxisTracker tracker(sampled(c.m, c.length_cm, c.planes), c.frequency_mhz, particle);
    for (double phase = -180.0; phase < 180.0; phase += 30.0) {
      const std::optional<double> mine = tracker.gain_mev(c.amplitude, phase);
      const std::optional<double> theirs = reference_gain(c.m, c.length_cm, c.frequency_mhz, c.kind,
                                                          c.kinetic_mev, c.amplitude, phase);
      ASSERT_EQ(mine.has_value(), theirs.has_value()) << "phase " << phase;
      if (mine) {
        EXPECT_NEAR(*mine, *theirs, 2e-6 * c.kinetic_mev) << "phase " << phase;
      }
    }
    const CrestFigures crest = tracker.crest(c.amplitude);
    ASSERT_TRUE(crest.gains);
    const auto reference = [&](double phase) {
      return reference_gain(c.m, c.length_cm, c.frequency_mhz, c.kind, c.kinetic_mev, c.amplitude,
                            phase);
    };
    EXPECT_NEAR(*reference(crest.crest_phase_deg), crest.gain_mev, 2e-6 * c.kinetic_mev);
    // A degree either side the reference gains less: the crest is its maximum.
    EXPECT_LT(*reference(crest.crest_phase_deg - 1.0), crest.gain_mev);
    EXPECT_LT(*reference(crest.crest_phase_deg + 1.0), crest.gain_mev);
    EXPECT_GT(crest.crest_phase_deg, -180.0);
    EXPECT_LE(crest.crest_phase_deg, 180.0);
    EXPECT_NEAR(crest.transit_time_factor, crest.gain_mev / crest.v0_mv, 1e-12);
  }
}

// The amplitude for a wanted gain: at it and its crest phase the reference gains just that.
// (0.3 MeV protons gain a few keV here before the crest leaps to orbits that the field
// carries along, which ask for amplitudes far beyond any cavity's.)
TEST(AxisTracking, AmplitudeForAWantedGainIsSolvedForSlowParticles) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.story);
    const Particle particle{c.kind, c.kinetic_mev};
    const AxisTracker tracker(sampled(c.m, c.length_cm, c.planes), c.frequency_mhz, particle);
    const double wanted = c.wanted_gain_mev;
    const AmplitudeFigures figures = tracker.amplitude_for_gain(wanted);
    ASSERT_TRUE(figures.found) << static_cast<int>(figures.why.cause);
    EXPECT_NEAR(tracker.crest(figures.amplitude_mv_per_m).gain_mev, wanted, 1e-9);
    const std::optional<double> reference =
        reference_gain(c.m, c.length_cm, c.frequency_mhz, c.kind, c.kinetic_mev,
                       figures.amplitude_mv_per_m, figures.crest_phase_deg);
    ASSERT_TRUE(reference);
    EXPECT_NEAR(*reference, wanted, 2e-6 * c.kinetic_mev);
  }
}

// The 2.5 MeV protons' gain is not linear in the amplitude: the linear estimate from the
// gain at |EMAX| misses the amplitude that the tracking finds.
TEST(AxisTracking, SlowProtonGainIsNotLinearInTheAmplitude) {
  const double half = tm011::kCavityLength / 2.0;
  const OnAxisField cell = [half](double s) { return tm011_axis(s - half); };
  const AxisTracker tracker(sampled(cell, 2.0 * half, 801), 402.5,
                            Particle{{proton_rest_mev, 1}, 0.3});
  const CrestFigures at_emax = tracker.crest(tm011::kPeakEz);
  const double wanted = 3.0 * at_emax.gain_mev;
  const AmplitudeFigures figures = tracker.amplitude_for_gain(wanted);
  ASSERT_TRUE(figures.found);
  EXPECT_GT(std::abs(figures.amplitude_mv_per_m - 3.0 * tm011::kPeakEz), 0.01 * tm011::kPeakEz);
  EXPECT_NEAR(tracker.crest(figures.amplitude_mv_per_m).gain_mev, wanted, 1e-9);
}

// Very fast electrons ride at v = c: the same gain, the crest half a turn away (their
// charge is -e, the v = c figures are for +e).
TEST(AxisTracking, UltraRelativisticElectronsMatchSpeedOfLight) {
  const AxisField field = sampled(tm011_axis, tm011::kCavityLength, 401);
  const AxisTracker v_c(field, tm011::frequency_mhz(), std::nullopt);
  const AxisTracker electrons(field, tm011::frequency_mhz(),
                              Particle{{electron_rest_mev, -1}, 1e6});
  const CrestFigures c = v_c.crest(20.0);
  const CrestFigures e = electrons.crest(20.0);
  ASSERT_TRUE(e.gains);
  EXPECT_NEAR(e.gain_mev, c.gain_mev, 1e-6 * c.gain_mev);
  EXPECT_NEAR(wrapped_phase_deg(e.crest_phase_deg - c.crest_phase_deg - 180.0), 0.0, 1e-3);
  EXPECT_NEAR(e.transit_time_factor, c.transit_time_factor, 1e-6);
}

// In a field that barely changes during the transit, energy is conserved: the gain is
// q A L cos(phi) whatever the speed, and a particle sent against the field stops.
TEST(AxisTracking, QuasiStaticFieldGivesThePotentialDropOrStops) {
  const OnAxisField uniform = [](double) { return -1.0; };
  const AxisTracker tracker(sampled(uniform, 10.0, 11), 1e-9,
                            Particle{{proton_rest_mev, 1}, 0.1});
  EXPECT_NEAR(*tracker.gain_mev(10.0, 180.0), 1.0, 1e-9);
  EXPECT_NEAR(*tracker.gain_mev(10.0, 120.0), 0.5, 1e-9);
  EXPECT_FALSE(tracker.gain_mev(10.0, 0.0));  // 1 MeV against it with 0.1 MeV: turns back
  const CrestFigures crest = tracker.crest(10.0);
  ASSERT_TRUE(crest.gains);
  EXPECT_NEAR(crest.crest_phase_deg, 180.0, 1e-3);
  EXPECT_NEAR(crest.transit_time_factor, 1.0, 1e-9);
}

// m read linearly between the planes of a field, as a function of s for the reference.
OnAxisField between_planes(const AxisField& field) {
  return [field](double s) {
    std::size_t i = 1;
    while (i + 1 < field.s_cm.size() && field.s_cm[i] < s) ++i;
    const double s0 = field.s_cm[i - 1], s1 = field.s_cm[i];
    return field.m[i - 1] + (field.m[i] - field.m[i - 1]) * (s - s0) / (s1 - s0);
  };
}

struct SlowCase {
  const char* story;
  int planes;  // of the half cell, 3.2 cm from its mid-plane
  ParticleKind kind;
  double kinetic_mev;
  double amplitude;  // MV/m
};

// Particles from rest and near it through the generated half cell (side -1: the first plane
// is the mid-plane, where Ez peaks), at the sample's own frequency: the tracker in time
// against the reference in time, phase by phase, the field read between the planes alike;
// 7 planes make the steps end on planes far apart, 99 as the map has them.
TEST(AxisTracking, ParticlesFromRestAndNearItAgreeWithAnIndependentIntegration) {
  const double half = tm011::kCavityLength / 2.0;
  const ParticleKind electron{electron_rest_mev, -1};
  const ParticleKind proton{proton_rest_mev, 1};
  const SlowCase slow_cases[] = {
      {"electrons from rest, 99 planes", 99, electron, 0.0, tm011::kPeakEz},
      {"electrons from rest, 7 planes", 7, electron, 0.0, tm011::kPeakEz},
      {"electrons at 1e-9 MeV, 99 planes", 99, electron, 1e-9, tm011::kPeakEz},
      {"protons from rest in a strong field", 99, proton, 0.0, 400.0},
  };
  for (const SlowCase& c : slow_cases) {
    SCOPED_TRACE(c.story);
    const AxisField field = sampled(tm011_axis, half, c.planes);
    const AxisTracker tracker(field, tm011::frequency_mhz(), Particle{c.kind, c.kinetic_mev});
    int gaining = 0;
    for (double phase = -180.0; phase < 180.0; phase += 15.0) {
      const std::optional<double> mine = tracker.gain_mev(c.amplitude, phase);
      const std::optional<double> theirs =
          reference_gain(between_planes(field), half, tm011::frequency_mhz(), c.kind, c.kinetic_mev,
                         c.amplitude, phase);
      ASSERT_EQ(mine.has_value(), theirs.has_value()) << "phase " << phase;
      if (!mine) continue;
      ++gaining;
      EXPECT_NEAR(*mine, *theirs, 1e-6 * std::abs(*theirs) + 1e-9) << "phase " << phase;
      // From rest it starts only where q A m(0) cos(phi) > 0, or where the field, 0 at the
      // start, then pushes it forward.
      if (c.kinetic_mev == 0.0) {
        EXPECT_GT(c.kind.charge * std::cos(phase * kPi / 180.0), -1e-12);
      }
    }
    EXPECT_GT(gaining, 0);
    const CrestFigures crest = tracker.crest(c.amplitude);
    ASSERT_TRUE(crest.gains) << static_cast<int>(crest.why.cause);
    EXPECT_TRUE(crest.tracked);
    const std::optional<double> at_crest =
        reference_gain(between_planes(field), half, tm011::frequency_mhz(), c.kind, c.kinetic_mev,
                       c.amplitude, crest.crest_phase_deg);
    ASSERT_TRUE(at_crest);
    EXPECT_NEAR(crest.gain_mev, *at_crest, 1e-6 * *at_crest);
  }
}

// From rest, a phase whose field pulls the particle back gives no gain, and so does one whose
// field is 0 at the start and then pulls it back; a particle of no energy where the field at
// s = 0 is below 0.02 of EMAX cannot start, and the crest and the amplitude say so in one
// reason.
TEST(AxisTracking, FromRestItStartsOnlyWhereTheFieldPushesItForward) {
  const double half = tm011::kCavityLength / 2.0;
  const Particle electrons{{electron_rest_mev, -1}, 0.0};
  const AxisTracker at_mid_plane(sampled(tm011_axis, half, 99), tm011::frequency_mhz(), electrons);
  EXPECT_FALSE(at_mid_plane.gain_mev(20.0, 0.0));    // q m(0) cos 0 < 0: pulled back
  EXPECT_FALSE(at_mid_plane.gain_mev(20.0, -90.0));  // 0 at t = 0, then pulling back
  EXPECT_TRUE(at_mid_plane.gain_mev(20.0, 90.0));    // 0 at t = 0, then pushing forward
  EXPECT_FALSE(at_mid_plane.cannot_start());
  // The side 1 map of a half cell starts at the far end wall, where Ez is 0.
  const OnAxisField from_far_end = [half](double s) { return 0.01 + tm011_axis(half - s); };
  const AxisTracker at_far_end(sampled(from_far_end, half, 99), tm011::frequency_mhz(), electrons);
  // Why, with the field at s = 0 that says it.
  const std::optional<NoFigure> why = at_far_end.cannot_start();
  ASSERT_TRUE(why);
  EXPECT_EQ(why->cause, NoFigure::Cause::cannot_start);
  EXPECT_NEAR(why->start_field, 0.01, 1e-12);
  const CrestFigures crest = at_far_end.crest(20.0);
  EXPECT_FALSE(crest.gains);
  EXPECT_TRUE(crest.cannot_start);
  EXPECT_TRUE(crest.tracked);
  EXPECT_EQ(crest.why.cause, NoFigure::Cause::cannot_start);
  EXPECT_EQ(crest.why.start_field, why->start_field);
  const AmplitudeFigures amplitude = at_far_end.amplitude_for_gain(1.0);
  EXPECT_FALSE(amplitude.found);
  EXPECT_EQ(amplitude.why.cause, NoFigure::Cause::cannot_start);
  // Not from rest, the same field is tracked.
  EXPECT_TRUE(AxisTracker(sampled(from_far_end, half, 99), tm011::frequency_mhz(),
                          Particle{{electron_rest_mev, -1}, 1.0})
                  .crest(20.0)
                  .gains);
}

// A particle that needs more steps than the budget is not tracked, never one that stops:
// for one phase (a heavy particle crawling through the sample), and for a check's trackers
// together, which share one budget.
TEST(AxisTracking, AGainOverTheBudgetIsNotTrackedNeverAStop) {
  const AxisField sample = sampled(tm011_axis, tm011::kCavityLength, 99);
  const AxisTracker crawling(sample, tm011::frequency_mhz(), Particle{{1e6, 1}, 1e-6});
  EXPECT_EQ(crawling.gain(20.0, 0.0).outcome, PhaseGain::Outcome::not_tracked);
  const CrestFigures crest = crawling.crest(20.0);
  EXPECT_FALSE(crest.tracked);
  EXPECT_FALSE(crest.gains);
  EXPECT_EQ(crest.why.cause, NoFigure::Cause::over_phase_budget);
  EXPECT_EQ(crest.why.steps, kStepsPerGain);
  const AmplitudeFigures amplitude = crawling.amplitude_for_gain(1.0);
  EXPECT_FALSE(amplitude.tracked);
  EXPECT_EQ(amplitude.why.cause, NoFigure::Cause::over_phase_budget);
  EXPECT_EQ(amplitude.why.steps, kStepsPerGain);

  // 1 MeV electrons need 256 steps a period and one or a few a plane: some 300 here.
  const Particle electrons{{electron_rest_mev, -1}, 1.0};
  const auto small = std::make_shared<StepBudget>(1'000'000'000, 100);
  const CrestFigures short_of_steps =
      AxisTracker(sample, tm011::frequency_mhz(), electrons, small).crest(20.0);
  EXPECT_FALSE(short_of_steps.tracked);
  EXPECT_EQ(short_of_steps.why.cause, NoFigure::Cause::over_phase_budget);
  EXPECT_EQ(short_of_steps.why.steps, 100);
  const auto shared = std::make_shared<StepBudget>(2000, 1000);
  const AxisTracker first(sample, tm011::frequency_mhz(), electrons, shared);
  const AxisTracker second(sample, tm011::frequency_mhz(), electrons, shared);
  EXPECT_TRUE(first.gain_mev(20.0, 0.0));
  const CrestFigures spent = second.crest(20.0);
  EXPECT_FALSE(spent.tracked);
  EXPECT_EQ(spent.why.cause, NoFigure::Cause::over_check_budget);
  EXPECT_EQ(spent.why.steps, 2000);
  EXPECT_EQ(first.gain(20.0, 0.0).outcome, PhaseGain::Outcome::not_tracked);
}

// Where the particle first reaches a plane inside the line: at v = c at s / c, having gained
// the closed form of the field before it; a slow particle when and with what the independent
// integration of the field up to that plane has it, whatever lies beyond.
TEST(AxisTracking, PassageOfAPlaneIsTheArrivalAndTheGainBeforeIt) {
  constexpr double frequency = 3000.0;
  constexpr double amplitude = 20.0;
  const AxisField field = sampled(tm011_axis, tm011::kCavityLength, 257);
  const double join = field.s_cm[96];
  const double k = 2.0 * kPi * frequency * 1e6 / kLightCmPerSecond;
  const AxisTracker v_c(field, frequency, std::nullopt);
  // An electron at v = c arrives alike and gains the opposite.
  const AxisTracker light_electron(field, frequency,
                                   at_light_speed(ParticleKind{electron_rest_mev, -1}));
  for (const double phase : {-150.0, -40.0, 0.0, 75.0}) {
    const Passage passage = v_c.passage(amplitude, phase, join);
    ASSERT_EQ(passage.outcome, PhaseGain::Outcome::gains);
    EXPECT_NEAR(passage.time_ns, join / kLightCmPerSecond * 1e9, 1e-12);
    const double closed = amplitude * 0.01 *
                          std::real(std::polar(1.0, phase * kPi / 180.0) *
                                    cosine_fourier(tm011::kLongitudinalWavenumber, k, 0.0, join));
    // The field linear between planes 0.025 cm apart: (h kz)^2 / 8 of the voltage at most.
    EXPECT_NEAR(passage.gain_mev, closed, 2e-5 * amplitude * 0.01 * join) << phase;
    const Passage negative = light_electron.passage(amplitude, phase, join);
    ASSERT_EQ(negative.outcome, PhaseGain::Outcome::gains);
    EXPECT_EQ(negative.time_ns, passage.time_ns) << phase;
    EXPECT_NEAR(negative.gain_mev, -closed, 2e-5 * amplitude * 0.01 * join) << phase;
  }
  const ParticleKind proton{proton_rest_mev, 1};
  const AxisTracker slow(field, frequency, Particle{proton, 2.5});
  for (const double phase : {-120.0, -30.0, 60.0}) {
    const Passage passage = slow.passage(amplitude, phase, join);
    ASSERT_EQ(passage.outcome, PhaseGain::Outcome::gains);
    double arrival_ns = 0.0;
    const std::optional<double> gain = reference_gain(tm011_axis, join, frequency, proton, 2.5,
                                                      amplitude, phase, &arrival_ns);
    ASSERT_TRUE(gain);
    EXPECT_NEAR(passage.gain_mev, *gain, 2e-5 * 2.5) << phase;
    EXPECT_NEAR(passage.time_ns, arrival_ns, 1e-5 * arrival_ns) << phase;
  }
}

// The cell: the half mirrored at the table's z min, met first as the side 1 map; the same
// from the side -1 half and the side 1 half; its v = c figures are the closed form's.
TEST(MirroredCell, IsTheHalfAndItsMirrorImageFromEitherSide) {
  const double half = tm011::kCavityLength / 2.0;
  const AxisField downstream = sampled(tm011_axis, half, 5);  // side -1: from the mid-plane
  AxisField upstream = sampled([half](double s) { return tm011_axis(half - s); }, half, 5);
  for (const auto& [side, map] : {std::pair{-1, downstream}, std::pair{1, upstream}}) {
    SCOPED_TRACE(side);
    const AxisField cell = mirrored_cell(map, side);
    ASSERT_EQ(cell.s_cm.size(), 9u);
    for (std::size_t i = 0; i < cell.s_cm.size(); ++i) {
      EXPECT_NEAR(cell.s_cm[i], 2.0 * half * i / 8.0, 1e-12);
      EXPECT_NEAR(cell.m[i], tm011_axis(cell.s_cm[i] - half), 1e-12);
    }
  }
  const AxisField fine = mirrored_cell(sampled(tm011_axis, half, 2001), -1);
  const AxisTracker tracker(fine, 402.5, std::nullopt);
  const double k = 2.0 * kPi * 402.5e6 / kLightCmPerSecond;
  // The cell from s = 0: cos(kz (s - half)) e^{i k s}.
  const std::complex<double> f =
      std::exp(std::complex<double>{0.0, k * half}) *
      cosine_fourier(tm011::kLongitudinalWavenumber, k, -half, half);
  const CrestFigures crest = tracker.crest(1.0);
  EXPECT_NEAR(crest.gain_mev, 0.01 * std::abs(f), 1e-6 * crest.gain_mev);
  EXPECT_NEAR(crest.crest_phase_deg, wrapped_phase_deg(-std::arg(f) * 180.0 / kPi), 1e-4);
  EXPECT_NEAR(absolute_integral_cm(fine), 2.0 * 2.0 * half / kPi * 1.0, 1e-6);
}

TEST(AbsoluteIntegral, CountsBothTrianglesWhereTheFieldCrossesZero) {
  AxisField field{{0.0, 1.0, 3.0}, {1.0, -1.0, -1.0}};
  EXPECT_DOUBLE_EQ(absolute_integral_cm(field), 0.25 + 0.25 + 2.0);
}

}  // namespace
}  // namespace cavmap
