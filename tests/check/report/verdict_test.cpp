#include "check/report/verdict.h"

#include <gtest/gtest.h>

namespace cavmap {
namespace {

// Section 6 judges the rms within the beam region alone: the nodes beyond it (near metal
// outside the bore, at the map's edge) are shown, not judged; with no node in the beam
// region there is nothing to judge.
TEST(Verdict, TheTrackerViewIsJudgedWithinTheBeamRegionAlone) {
  const double limit = thresholds.tracker_view;
  struct Case {
    long beam_nodes;
    double rms_beam;
    double rms;
    bool finding;
  };
  const Case cases[] = {
      {100, 0.5 * limit, 10 * limit, false},
      {100, 2 * limit, 0.0, true},
      {100, 2 * limit, 10 * limit, true},
      {0, 2 * limit, 10 * limit, false},
  };
  for (const Case& c : cases) {
    Report report;
    report.tracker_view.beam_nodes = c.beam_nodes;
    report.tracker_view.rms_beam = c.rms_beam;
    report.tracker_view.rms = c.rms;
    judge(report);
    const std::vector<Finding> found = report.findings_of(Section::tracker_view);
    ASSERT_EQ(found.size(), c.finding ? 1u : 0u) << c.beam_nodes << " " << c.rms_beam << " " << c.rms;
    if (c.finding) {
      EXPECT_EQ(found[0].kind, FindingKind::tracker_view_rms_beam);
      EXPECT_EQ(found[0].figure, c.rms_beam);
    }
  }
}

}  // namespace
}  // namespace cavmap
