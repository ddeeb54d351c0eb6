/*
 * Pins the exact wording for a particle's kind, charge and energy: zero energy reads "from rest",
 * while a positive one leads in MeV.
 */
#include <gtest/gtest.h>

#include "check/numerics/physical_constants.h"
#include "check/report/reasons.h"

namespace cavmap {
namespace {

TEST(ParticleText, NamesTheKindTheChargeAndFromRestOrAtSpeedOfLight) {
  EXPECT_EQ(particle_text({{electron_rest_mev, -1}, 0.0}), "electrons from rest");
  EXPECT_EQ(particle_text({{proton_rest_mev, 1}, 0.0}), "protons from rest");
  // This rest energy has no name, so the number is printed; charge +1 goes unsaid, unlike +2 and
  // -3 below.
  EXPECT_EQ(particle_text({{1875.6, 1}, 0.0}), "particles of rest energy 1875.6 MeV from rest");
  EXPECT_EQ(particle_text({{electron_rest_mev, -1}, 0.2}), "0.2 MeV electrons");
  // Even 1e-9 MeV must not be rounded to rest.
  EXPECT_EQ(particle_text({{proton_rest_mev, 1}, 1e-9}), "1e-09 MeV protons");
  // Only the charge's sign separates this from an electron.
  EXPECT_EQ(particle_text({{electron_rest_mev, 1}, 1.0}), "1 MeV positrons");
  EXPECT_EQ(particle_text({{h_minus_rest_mev, -1}, 2.5}), "2.5 MeV H- ions");
  EXPECT_EQ(particle_text({{3727.379, 2}, 10.0}),
            "10 MeV particles of rest energy 3727.379 MeV and charge +2e");
  EXPECT_EQ(particle_text(at_light_speed({electron_rest_mev, -1})), "electrons at v = c");
  EXPECT_EQ(particle_text(at_light_speed({1875.6, -3})),
            "particles of rest energy 1875.6 MeV and charge -3e at v = c");
  // A unit charge drops the digit 1.
  EXPECT_EQ(charge_text(1), "+e");
  EXPECT_EQ(charge_text(-1), "-e");
  EXPECT_EQ(charge_text(-12), "-12e");
}

}  // namespace
}  // namespace cavmap
