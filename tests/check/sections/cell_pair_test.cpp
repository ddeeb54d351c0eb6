// The cell the tracker builds from the side 1 and side -1 maps of one table: each element's
// phase against closed forms (v = c) and an independent integration (slow protons), the two
// maps placed one after the other, and the jump where they meet.
#include "check/sections/cell_pair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "tm011_mode.h"

namespace cavmap {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kLightCmPerNs = 29.9792458;

// The generator's half cell on the axis as the side -1 map holds it: cos(kz s) from the mirror
// plane (s = 0) to the end wall (s = 3.2 cm).
double half_axis(double s) {
  return std::cos(tm011::kLongitudinalWavenumber * s);
}

AxisField sampled_half(int planes) {
  AxisField field;
  const double length = tm011::kCavityLength / 2;
  for (int i = 0; i < planes; ++i) {
    const double s = length * i / (planes - 1);
    field.s_cm.push_back(s);
    field.m.push_back(half_axis(s));
  }
  return field;
}

// Along the cell (s from 0 to 6.4 cm) the field is cos(kz (s - 3.2)): the mirror image first.
double cell_axis(double s) {
  return half_axis(s - tm011::kCavityLength / 2);
}

// An independent integration along s (not in time, as the check tracks): dW/ds = q A m(s)
// cos(w t + phi), dt/ds = 1 / v(W), fourth-order steps of 1e-4 cm, from s = 0 to `to`.
struct Arrival {
  double time_ns;
  double kinetic_mev;
};
Arrival integrated_arrival(double to_cm, double frequency_mhz, double rest_mev, double entry_mev,
                           double amplitude, double phase_deg) {
  const double omega_per_ns = 2.0 * kPi * frequency_mhz * 1e-3;
  const double phase = phase_deg * kPi / 180.0;
  const auto slope = [&](double s, double w, double t, double& dw, double& dt) {
    const double gamma = 1.0 + w / rest_mev;
    const double beta = std::sqrt(1.0 - 1.0 / (gamma * gamma));
    dw = amplitude * 0.01 * cell_axis(s) * std::cos(omega_per_ns * t + phase);
    dt = 1.0 / (beta * kLightCmPerNs);
  };
  const int steps = 64000;
  const double h = to_cm / steps;
  double w = entry_mev;
  double t = 0.0;
  for (int n = 0; n < steps; ++n) {
    const double s = n * h;
    double w1, t1, w2, t2, w3, t3, w4, t4;
    slope(s, w, t, w1, t1);
    slope(s + h / 2, w + h / 2 * w1, t + h / 2 * t1, w2, t2);
    slope(s + h / 2, w + h / 2 * w2, t + h / 2 * t2, w3, t3);
    slope(s + h, w + h * w3, t + h * t3, w4, t4);
    w += h / 6 * (w1 + 2 * w2 + 2 * w3 + w4);
    t += h / 6 * (t1 + 2 * t2 + 2 * t3 + t4);
  }
  return {t, w};
}

TEST(CellElements, AtTheSpeedOfLightTheSecondPhaseIsTheFirstPlusOmegaLOverCExactly) {
  const AxisField cell = mirrored_cell(sampled_half(161), -1);
  const double length = tm011::kCavityLength / 2;
  for (const double frequency : {1300.0, 3023.697437}) {
    SCOPED_TRACE(frequency);
    const auto budget = std::make_shared<StepBudget>();
    const CrestFigures crest = AxisTracker(cell, frequency, std::nullopt).crest(20.0);
    const CellElements elements =
        cell_elements(cell, length, 20.0, crest.crest_phase_deg, frequency, std::nullopt, budget);
    ASSERT_TRUE(elements.reached);
    ASSERT_EQ(elements.elements.size(), 2u);
    const ElementEntry& first = elements.elements[0];
    const ElementEntry& second = elements.elements[1];
    EXPECT_EQ(first.side, 1);
    EXPECT_EQ(second.side, -1);
    EXPECT_EQ(first.phase_deg, crest.crest_phase_deg);
    EXPECT_FALSE(second.kinetic_mev_in);
    EXPECT_NEAR(second.enters_at_ns, length / kLightCmPerNs, 1e-13);
    const double turn = 360.0 * frequency * 1e-3 * length / kLightCmPerNs;
    EXPECT_NEAR(wrapped_phase_deg(second.phase_deg - first.phase_deg - turn), 0.0, 1e-8);
    // The cell is symmetric about the join: F = e^{ikL} times a real integral, so its crest
    // is -wL/c and the second element's phase 0; each half gives half the gain.
    EXPECT_NEAR(wrapped_phase_deg(first.phase_deg + turn), 0.0, 1e-6);
    EXPECT_NEAR(second.phase_deg, 0.0, 1e-6);
    EXPECT_NEAR(second.gain_mev_in, crest.gain_mev / 2, 1e-9);
  }
}

TEST(CellElements, SlowProtonsArriveAsAnIndependentIntegrationHasThem) {
  const AxisField cell = mirrored_cell(sampled_half(641), -1);
  const double length = tm011::kCavityLength / 2;
  const double frequency = 700.0;
  const Particle proton{ParticleKind{proton_rest_mev, 1}, 2.5};
  const auto budget = std::make_shared<StepBudget>();
  const DriveFigures figures = drive_figures(cell, 20.0, TrackingFrequency{frequency, "given"},
                                             proton, 0.1, std::nullopt, budget, length);
  ASSERT_TRUE(figures.crest && figures.crest->gains);
  ASSERT_TRUE(figures.elements && figures.elements->reached);
  const ElementEntry& second = figures.elements->elements[1];
  const Arrival expected = integrated_arrival(length, frequency, proton_rest_mev, 2.5, 20.0,
                                              figures.crest->crest_phase_deg);
  EXPECT_NEAR(second.enters_at_ns, expected.time_ns, 1e-6 * expected.time_ns);
  EXPECT_NEAR(*second.kinetic_mev_in, expected.kinetic_mev, 1e-6);
  EXPECT_NEAR(second.gain_mev_in, expected.kinetic_mev - 2.5, 1e-6);
  const double phase2 =
      figures.crest->crest_phase_deg + 360.0 * frequency * 1e-3 * expected.time_ns;
  EXPECT_NEAR(wrapped_phase_deg(second.phase_deg - phase2), 0.0, 1e-3);
  // Slower than v_c: later at the join than L / c.
  EXPECT_GT(second.enters_at_ns, 3.0 * length / kLightCmPerNs);
  // At the amplitude for the wanted gain the same holds at that amplitude and its crest.
  ASSERT_TRUE(figures.amplitude && figures.amplitude->found);
  ASSERT_TRUE(figures.amplitude_elements && figures.amplitude_elements->reached);
  const Arrival wanted =
      integrated_arrival(length, frequency, proton_rest_mev, 2.5,
                         figures.amplitude->amplitude_mv_per_m, figures.amplitude->crest_phase_deg);
  EXPECT_NEAR(figures.amplitude_elements->elements[1].enters_at_ns, wanted.time_ns,
              1e-6 * wanted.time_ns);
  EXPECT_NEAR(*figures.amplitude_elements->elements[1].kinetic_mev_in, wanted.kinetic_mev, 1e-6);
}

TEST(PlacedCell, IsTheSideOneMapThenTheSideMinusOneMapWithTheJoinOnce) {
  const AxisField down = sampled_half(9);
  AxisField up = mirrored_cell(down, -1);  // its first half is the side 1 map
  up.s_cm.resize(9);
  up.m.resize(9);
  const AxisField placed = placed_cell(up, down);
  const AxisField mirrored = mirrored_cell(down, -1);
  ASSERT_EQ(placed.s_cm.size(), 17u);
  for (std::size_t i = 0; i < placed.s_cm.size(); ++i) {
    EXPECT_DOUBLE_EQ(placed.s_cm[i], mirrored.s_cm[i]) << i;
    EXPECT_DOUBLE_EQ(placed.m[i], mirrored.m[i]) << i;
  }
}

// Two sides of 3 x 3 points, 0.5 cm apart, whose join planes differ where chosen.
PairSide small_side(int side) {
  PairSide pair;
  pair.side = side;
  pair.table_sha256 = "ab";
  pair.x_cm = {-0.5f, 0.0f, 0.5f};
  pair.y_cm = {-0.5f, 0.0f, 0.5f};
  for (const float y : pair.y_cm) {
    for (const float x : pair.x_cm) pair.radius_cm.push_back(std::sqrt(x * x + y * y));
  }
  pair.join_plane.assign(9 * 6, 0.0f);
  pair.beam_radius_cm = 0.5;
  return pair;
}

TEST(JoinJump, IsTheLargestOverTheBeamRegionWithHAsZ0H) {
  PairSide up = small_side(1);
  PairSide down = small_side(-1);
  // A corner point (r = 0.71 cm) lies outside the beam region: its jump is not counted.
  up.join_plane[0 * 6 + 0] = 0.9f;
  // EX +-0.01 at (0.5, 0): twice the table's Er.
  up.join_plane[5 * 6 + 0] = 0.01f;
  down.join_plane[5 * 6 + 0] = -0.01f;
  // BY, which holds H over EMAX: 1e-4 (A/m)/(MV/m) is Z0 1e-4 / 1e6 of EMAX, below the EX.
  up.join_plane[7 * 6 + 4] = 1e-4f;
  JoinJump jump = join_jump(up, down);
  EXPECT_EQ(jump.points, 5);
  EXPECT_NEAR(jump.largest, 0.02, 1e-7);
  EXPECT_EQ(jump.component, "EX");
  EXPECT_FLOAT_EQ(static_cast<float>(jump.x_cm), 0.5f);
  EXPECT_FLOAT_EQ(static_cast<float>(jump.y_cm), 0.0f);
  // 1e5 (A/m)/(MV/m) of H jumps by Z0 / 10 of EMAX.
  up.join_plane[7 * 6 + 4] = 1e5f;
  jump = join_jump(up, down);
  EXPECT_EQ(jump.component, "BY");
  EXPECT_NEAR(jump.largest, tm011::kImpedanceOfFreeSpace / 10, 1e-3);
  // Below a bore of metal the region's edge itself is out.
  up.beam_below_radius = true;
  EXPECT_EQ(join_jump(up, down).points, 1);
}

TEST(HalvesOfOneCell, AreOneTableOneOffsetAndBothSides) {
  const PairSide up = small_side(1);
  PairSide down = small_side(-1);
  EXPECT_TRUE(halves_of_one_cell(up, down));
  EXPECT_FALSE(halves_of_one_cell(up, small_side(1)));
  down.offset_cm = 0.1;
  EXPECT_FALSE(halves_of_one_cell(up, down));
  down = small_side(-1);
  down.table_sha256 = "cd";
  EXPECT_FALSE(halves_of_one_cell(up, down));
  down.table_sha256.clear();
  PairSide no_digest = small_side(1);
  no_digest.table_sha256.clear();
  EXPECT_FALSE(halves_of_one_cell(no_digest, down));
}

}  // namespace
}  // namespace cavmap
