#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "check/sections/table_physics.h"

namespace cavmap {
namespace {

// A frequency off by a factor a unit fault gives names that fault (and, for a factor of 10
// against a stated frequency, the stated frequency's own fault too: the figures cannot tell
// them apart); a frequency that is fine, or off by no such factor, names none.
TEST(SuspectedFaults, AFactorOfAUnitFaultNamesIt) {
  using F = SuspectedFault;
  struct Case {
    double figure_mhz;
    std::optional<double> stated_mhz;
    std::vector<SuspectedFault> faults;
  };
  const std::vector<Case> cases = {
      {40.25, 402.5, {F::lengths_mm_as_cm, F::stated_ten_times_high}},
      {4025.0, 402.5, {F::lengths_cm_as_mm, F::stated_ten_times_low}},
      {402.5e-6, 402.5, {F::e_in_volts, F::stated_in_hz}},
      {402.5e-7, 402.5, {F::e_in_volts_lengths_in_mm}},
      {402.5e6, 402.5, {F::factor_of_a_million}},
      {0.4025, 402.5, {F::stated_in_khz}},
      {402.5e3, 402.5, {F::stated_in_ghz}},
      {402.5, 402.5, {}},
      {4025.0 * 3, 402.5, {}},
      // Without a stated frequency, only a figure outside 1 MHz to 100 GHz is suspected, by
      // each unit fault that brings it to 10 MHz to 30 GHz, in the order of their factors.
      {402.5e-6, std::nullopt, {F::e_in_volts_lengths_in_mm, F::e_in_volts}},
      {2e5, std::nullopt, {F::lengths_cm_as_mm}},
      {0.4025, std::nullopt, {}},
      {402.5, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(suspected_faults(c.figure_mhz, c.stated_mhz), c.faults)
        << c.figure_mhz << " MHz against " << c.stated_mhz.value_or(0);
  }
}

}  // namespace
}  // namespace cavmap
