/*
 * Holds a report's figures against the limits in thresholds and turns them into findings, a list
 * of what could not be verified, and the verdict's words. judge fills these into the report
 * itself, from figures that must be there before it is called; judge_pair does the like for two
 * maps checked as one cell, but returns its findings. Both compare tracked lines through
 * tracked_pair_findings, each with its own finding kinds. Limits are mostly tested as !(figure <=
 * limit), so that a NaN becomes a finding instead of passing unnoticed.
 */
#include "check/report/verdict.h"

#include <algorithm>
#include <cmath>

#include "check/numerics/text_format.h"
#include "check/report/reasons.h"

namespace cavmap {

int Report::finding_count() const {
  return static_cast<int>(findings.size());
}

// A finding does not carry its section; it is looked up from the kind through finding_row. The
// copies keep the order of findings, and the result is empty for a section without any.
std::vector<Finding> Report::findings_of(Section section) const {
  std::vector<Finding> found;
  for (const Finding& finding : findings) {
    if (finding_row(finding.kind).section == section) found.push_back(finding);
  }
  return found;
}

std::string not_verified_text(const Unverified& item) {
  return item.what + " not verified (" + item.why + ")";
}

// Entries are joined by "; " with no separator at the ends, so an empty list gives an empty
// string.
std::string not_verified_text(const std::vector<Unverified>& items) {
  std::string text;
  for (const Unverified& item : items) text += (text.empty() ? "" : "; ") + not_verified_text(item);
  return text;
}

Unverified lengths_unverified() {
  return {not_verified_what, not_verified_why};
}

// The shorter form for a column of its own, without the words "not verified": what "lengths" and
// why "no frequency" give "lengths (no frequency)", where not_verified_text gives "lengths not
// verified (no frequency)".
std::string not_verified_column(const std::vector<Unverified>& items) {
  std::string text;
  for (const Unverified& item : items) {
    text += (text.empty() ? "" : "; ") + item.what + " (" + item.why + ")";
  }
  return text;
}

// At least one of side and offset must differ, or the sentence has nothing to name. Side 1 checked
// and -1 matched gives "the map matches side -1, not 1"; with offset 0 checked and 0.5 matched as
// well it becomes "the map matches side -1 and offset 0.5 cm, not side 1 and offset 0 cm".
std::string matched_text(int side, double offset_cm, const SettingMatch& matches) {
  const bool side_differs = side != matches.side;
  const bool offset_differs = offset_cm != matches.offset_cm;
  const auto side_text = [](int value) { return "side " + std::to_string(value); };
  const auto offset_text = [](double value) { return "offset " + format_number("%g", value) + " cm"; };
  if (side_differs && !offset_differs) {
    return "the map matches side " + std::to_string(matches.side) + ", not " + std::to_string(side);
  }
  if (offset_differs && !side_differs) {
    return "the map matches " + offset_text(matches.offset_cm) + ", not " +
           format_number("%g", offset_cm) + " cm";
  }
  std::string matched;
  std::string checked;
  if (side_differs) {
    matched = side_text(matches.side);
    checked = side_text(side);
  }
  if (offset_differs) {
    matched += (matched.empty() ? "" : " and ") + offset_text(matches.offset_cm);
    checked += (checked.empty() ? "" : " and ") + offset_text(offset_cm);
  }
  return "the map matches " + matched + ", not " + checked;
}

namespace {

// Gives at most one finding: when both fields are off they share one kind, with E in figure and H
// in other, so the verdict counts them once. A difference equal to the limit passes.
std::optional<Finding> faithfulness_finding(const FaithfulnessFigures& faithful, double limit) {
  const double e = faithful.e.largest;
  const double b = faithful.b.largest;
  const bool e_differs = !(e <= limit);
  const bool b_differs = !(b <= limit);
  if (e_differs && b_differs) return Finding{.kind = FindingKind::faithfulness_e_and_h, .figure = e, .other = b};
  if (e_differs) return Finding{.kind = FindingKind::faithfulness_e, .figure = e};
  if (b_differs) return Finding{.kind = FindingKind::faithfulness_h, .figure = b};
  return std::nullopt;
}

std::optional<Finding> table_finding(const TablePhysicsFigures& table, double limit) {
  const double frequency = table.ampere_mhz;
  // Must come first: a NaN would fail the comparisons below and be reported as a wrong frequency,
  // when in fact there is none to judge.
  if (!std::isfinite(frequency)) return Finding{.kind = FindingKind::table_physics_too_few_nodes};
  // A stated frequency is the stricter test and replaces the plausible range. The range is used
  // only when nothing was stated, and then any frequency from plausible_low_mhz to
  // plausible_high_mhz, ends included, passes.
  if (table.stated_mhz) {
    if (!(std::fabs(table.difference) <= limit)) {
      return Finding{.kind = FindingKind::table_physics_frequency, .figure = frequency,
                     .other = *table.stated_mhz};
    }
  } else if (!(frequency >= plausible_low_mhz && frequency <= plausible_high_mhz)) {
    return Finding{.kind = FindingKind::table_physics_implausible_frequency, .figure = frequency};
  }
  return std::nullopt;
}

// One half of a cell whose table stops where the field is still large, at the map's end away
// from the mirror plane (its last plane for side -1, its first for side 1): the tracker sees a
// step there, and in the cell at both outer ends.
std::optional<Finding> cut_field_finding(const Report& report, double limit) {
  if (!report.shape.half_cell()) return std::nullopt;
  const MapEndFields& ends = report.energy_gain.ends;
  const bool last_is_far = report.side == -1;
  const double field = last_is_far ? ends.last_plane : ends.first_plane;
  // A NaN is not <= limit, so it goes on to become a finding, as with the negated tests elsewhere.
  if (field <= limit) return std::nullopt;
  return Finding{.kind = FindingKind::energy_gain_cut_field, .figure = field,
                 .other = last_is_far ? ends.last_z_cm : ends.first_z_cm};
}

// Two lines tracked alike, the first against the second (the map's against the table's, or the
// two maps' against the table's cell): one gives a gain and the other none, or their crest
// gains or phases differ. Nothing where either was not tracked.
struct TrackedKinds {
  // The caller chooses these kinds, so one comparison can report either under the energy gain
  // section or under the pair. The three share a type, so a list in the wrong order would still
  // compile and mislabel the findings.
  FindingKind one_gains;
  FindingKind crest_gain;
  FindingKind crest_phase;
};

// An empty particle stands for v = c. Gives no finding, one, or two: when only one line gains,
// that is the sole finding, as there is no second crest to compare; when neither gains, there is
// none; otherwise the crest gain and the crest phase are each judged, and both may be reported.
std::vector<Finding> tracked_pair_findings(const std::optional<Particle>& particle,
                                           const TrackedPair& pair, const TrackedKinds& kinds,
                                           const Thresholds& limit) {
  if (!pair.map.tracked || !pair.table.tracked) return {};
  if (pair.map.gains != pair.table.gains) {
    return {{.kind = kinds.one_gains, .particle = particle, .map_gains = pair.map.gains}};
  }
  if (!pair.map.gains) return {};
  std::vector<Finding> found;
  if (!(std::fabs(pair.gain_difference_of_v0) <= limit.gain)) {
    found.push_back(
        {.kind = kinds.crest_gain, .figure = pair.gain_difference_of_v0, .particle = particle});
  }
  // The phase is compared only where the table's transit time factor is large enough, since a weak
  // crest has no sharply defined phase. The gain above is judged regardless.
  if (pair.table.transit_time_factor >= limit.crest_phase_from_t &&
      !(std::fabs(pair.crest_phase_difference_deg) <= limit.crest_phase_deg)) {
    found.push_back({.kind = kinds.crest_phase,
                     .figure = pair.crest_phase_difference_deg,
                     .particle = particle});
  }
  return found;
}

}  // namespace

// Gives five findings at most: one for the join and two for each of the two tracked pairs, v = c
// before the named particle.
std::vector<Finding> judge_pair(const CellPairFigures& figures) {
  const Thresholds& limit = thresholds;
  std::vector<Finding> found;
  // A join with no points compared has no jump to judge, so it is left out instead of being read
  // as a jump of zero or as a failure.
  if (figures.join.points > 0 && !(figures.join.largest <= limit.join_jump)) {
    found.push_back({.kind = FindingKind::pair_join_jump, .figure = figures.join.largest});
  }
  const TrackedKinds kinds{FindingKind::pair_gains, FindingKind::pair_gain,
                           FindingKind::pair_crest_phase};
  const auto add = [&](const std::optional<Particle>& particle, const TrackedPair& pair) {
    for (const Finding& finding : tracked_pair_findings(particle, pair, kinds, limit)) {
      found.push_back(finding);
    }
  };
  if (figures.speed_of_light) add(std::nullopt, *figures.speed_of_light);
  // The particle is needed as well as its tracking, since a finding with an empty particle would
  // read as one for v = c.
  if (figures.tracked && figures.particle) add(figures.particle, *figures.tracked);
  return found;
}

// computed() is asked first because the transit time factor means something only then. A factor
// equal to the limit is judged; a NaN one is not.
bool transverse_judged(const TransverseKickFigures& figures) {
  return figures.computed() && figures.transit_time_factor >= thresholds.transverse_from_t;
}

// Replaces findings, lengths_not_verified, not_verified and verdict, so it can be called again on
// the same report without piling up entries. The verdict is written last because it counts the
// findings.
void judge(Report& report) {
  const Thresholds& limit = thresholds;
  std::vector<Finding>& findings = report.findings;
  findings.clear();
  // table_matches has three states: an absent value means the comparison gave no answer and makes
  // no finding, and only an explicit false does. table_from_record then decides which of the two
  // kinds it is.
  if (report.record && report.record->table_matches && !*report.record->table_matches) {
    findings.push_back({.kind = report.record->table_from_record
                                    ? FindingKind::table_changed
                                    : FindingKind::table_not_the_records});
  }
  if (auto found = faithfulness_finding(report.faithfulness, limit.faithfulness)) {
    findings.push_back(*found);
  }
  if (!(report.resolution.rms <= limit.resolution)) {
    findings.push_back({.kind = FindingKind::resolution_rms, .figure = report.resolution.rms});
  }
  const EnergyGainFigures& gain = report.energy_gain;
  if (!(std::fabs(gain.v0_difference) <= limit.voltage)) {
    findings.push_back({.kind = FindingKind::energy_gain_v0, .figure = gain.v0_difference});
  }
  if (auto found = cut_field_finding(report, limit.cut_field)) findings.push_back(*found);
  // The crest gain and phase of the map's planes against the table's nodes, tracked alike:
  // the planes too few for the field on the axis, or the map made with the other side.
  std::vector<Unverified> untracked;
  // Keeps one entry for each subject, with the first reason given; a later one for the same
  // subject is dropped.
  const auto not_tracked = [&untracked](const std::string& what, const std::string& reason) {
    for (const Unverified& item : untracked) {
      if (item.what == what) return;
    }
    untracked.push_back({what, "not tracked: " + reason});
  };
  const auto tracked_findings = [&](const std::optional<Particle>& particle,
                                    const TrackedPair& pair) {
    const std::string who = particle ? particle_text(*particle) : "v = c";
    // A side not tracked leaves the pair unjudged: never a particle that stops.
    if (!pair.map.tracked || !pair.table.tracked) {
      // When neither side was tracked, the map's reason is the one shown. The entry goes to the
      // unverified list, not to the findings, so it does not raise the count in the verdict.
      not_tracked("the crest gain of " + who + " (map against table)",
                  no_figure_text(!pair.map.tracked ? pair.map.why : pair.table.why));
      return;
    }
    const TrackedKinds kinds{FindingKind::energy_gain_one_gains,
                             FindingKind::energy_gain_crest_gain,
                             FindingKind::energy_gain_crest_phase};
    for (const Finding& finding : tracked_pair_findings(particle, pair, kinds, limit)) {
      findings.push_back(finding);
    }
  };
  if (gain.tracking.speed_of_light) tracked_findings(std::nullopt, *gain.tracking.speed_of_light);
  if (gain.tracking.tracked && gain.tracking.particle) {
    tracked_findings(gain.tracking.particle, *gain.tracking.tracked);
  }
  const TablePhysicsFigures& table = report.table_physics;
  // One finding for each refused frequency, ahead of the finding on the table's own frequency: two
  // refused and one implausible give three.
  for (const RefusedFrequency& frequency : report.refused_frequencies) {
    findings.push_back({.kind = FindingKind::table_physics_refused_frequency, .refused = frequency});
  }
  if (auto found = table_finding(table, limit.table_frequency)) findings.push_back(*found);
  // Without a figure of the table's own, the map is judged against the stated frequency.
  const bool own = std::isfinite(table.ampere_mhz);
  // Stays empty when the table has no finite figure and none was stated; the map's frequency is
  // then not judged at all.
  const std::optional<double> reference = own ? std::optional(table.ampere_mhz) : table.stated_mhz;
  // Zero is excluded because the reference is a divisor, and a map with no points has no frequency
  // of its own to compare.
  if (reference && *reference != 0.0 && report.map_physics.points > 0) {
    // The ratio keeps the signs: a map at 808 MHz against 800 is off by 0.01, two negative
    // frequencies compare like two positive ones, and -800 against 800 gives -1, which is off by
    // 2.
    const double ratio = report.map_physics.ampere_mhz / *reference;
    if (!(std::fabs(ratio - 1) <= limit.map_frequency)) {
      findings.push_back({.kind = FindingKind::map_physics_frequency,
                          .figure = report.map_physics.ampere_mhz, .other = *reference,
                          .against_table = own});
    }
  }
  // Without nodes in the beam region there is no rms to judge, so the section makes no finding.
  if (report.tracker_view.beam_nodes > 0 && !(report.tracker_view.rms_beam <= limit.tracker_view)) {
    findings.push_back(
        {.kind = FindingKind::tracker_view_rms_beam, .figure = report.tracker_view.rms_beam});
  }
  // The RF focusing, map against table, each part on its own.
  const TransverseKickFigures& transverse = report.transverse;
  // The two tests are independent, so this can add two findings. A difference in the total kick
  // alone adds none.
  if (transverse_judged(transverse)) {
    if (!(transverse.electric_difference <= limit.transverse)) {
      findings.push_back({.kind = FindingKind::transverse_electric,
                          .figure = transverse.electric_difference});
    }
    if (!(transverse.magnetic_difference <= limit.transverse)) {
      findings.push_back({.kind = FindingKind::transverse_magnetic,
                          .figure = transverse.magnetic_difference});
    }
  }
  // The verdict's order is the sections' (judged here in that order already; kept so
  // should a judgement move).
  std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
    // Being stable, the sort leaves findings of one section in the order they were judged, so v =
    // c still comes before the named particle.
    return finding_row(a.kind).section < finding_row(b.kind).section;
  });
  // The driving figures (section 7) are not judged, but a figure of them not tracked is one
  // the report cannot give.
  const auto drive_tracked = [](const DriveFigures& figures) {
    // A crest or amplitude that is absent counts as fine; only one that is present but was not
    // tracked makes this false.
    return (!figures.crest || figures.crest->tracked) &&
           (!figures.amplitude || figures.amplitude->tracked);
  };
  // Call only after drive_tracked has returned false for the same figures: if the crest is not the
  // cause, the amplitude must be, and it is dereferenced without a test. The crest's reason wins
  // when both failed.
  const auto drive_reason = [](const DriveFigures& figures) {
    return no_figure_text(figures.crest && !figures.crest->tracked ? figures.crest->why
                                                                   : figures.amplitude->why);
  };
  const DrivingFigures& driving = report.driving;
  if (driving.particle) {
    const std::string what = "how to drive the map for " + particle_text(*driving.particle);
    // The cell is looked at only when the half was tracked, so the half's reason is the one given
    // when both failed.
    if (!drive_tracked(driving.drive.half)) {
      not_tracked(what, drive_reason(driving.drive.half));
    } else if (driving.drive.cell && !drive_tracked(*driving.drive.cell)) {
      not_tracked(what, drive_reason(*driving.drive.cell));
    }
  }
  // Rests on the stated frequency alone: a frequency the table yields by itself does not verify
  // the lengths. This entry is put ahead of the untracked figures gathered above.
  report.lengths_not_verified = !table.stated_mhz;
  report.not_verified.clear();
  if (report.lengths_not_verified) report.not_verified.push_back(lengths_unverified());
  report.not_verified.insert(report.not_verified.end(), untracked.begin(), untracked.end());
  const int count = report.finding_count();
  // Only findings count, so a report with unverified items and no finding is still "consistent";
  // one gives "1 finding", two give "2 findings".
  report.verdict = count == 0 ? "consistent"
                              : std::to_string(count) + " finding" + (count > 1 ? "s" : "");
}

}  // namespace cavmap
