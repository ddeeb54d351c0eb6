#include "check/report/verdict.h"

#include <cmath>

#include "check/numerics/text_format.h"
#include "check/report/transverse_report.h"

namespace cavmap {

int Report::finding_count() const {
  int count = 0;
  for (const auto& [section, found] : findings) count += static_cast<int>(found.size());
  return count;
}

std::string not_verified_text(const Unverified& item) {
  return item.what + " not verified (" + item.why + ")";
}

std::string not_verified_text(const std::vector<Unverified>& items) {
  std::string text;
  for (const Unverified& item : items) text += (text.empty() ? "" : "; ") + not_verified_text(item);
  return text;
}

Unverified lengths_unverified() {
  return {not_verified_what, not_verified_why};
}

std::string not_verified_column(const std::vector<Unverified>& items) {
  std::string text;
  for (const Unverified& item : items) {
    text += (text.empty() ? "" : "; ") + item.what + " (" + item.why + ")";
  }
  return text;
}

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

std::vector<std::string> faithfulness_findings(const Report& report, double limit) {
  const FaithfulnessFigures& faithful = report.faithfulness;
  const double e = faithful.e.largest;
  const double b = faithful.b.largest;
  std::string text;
  if (!(e <= limit)) text = "E of the map differs from the table's by " + format_number("%.3g", e);
  if (!(b <= limit)) {
    text += text.empty() ? "H of the map differs from the table's by " + format_number("%.3g", b) +
                               " of the largest |H|"
                         : " and H by " + format_number("%.3g", b) + " of the largest |H|";
  }
  if (text.empty()) return {};
  if (faithful.matches) text += ": " + matched_text(report.side, report.offset_cm, *faithful.matches);
  return {text};
}

std::vector<std::string> table_findings(const TablePhysicsFigures& table, double limit) {
  const double frequency = table.ampere_mhz;
  std::string unit;
  if (!table.suspected_unit.empty()) {
    unit = " (suspect: ";
    for (std::size_t n = 0; n < table.suspected_unit.size(); ++n) {
      unit += (n ? ", or " : "") + table.suspected_unit[n];
    }
    unit += ")";
  }
  if (!std::isfinite(frequency)) {
    return {"the table has too few interior nodes off the axis to check Ampere's law by"};
  }
  if (table.stated_mhz) {
    if (!(std::fabs(table.difference) <= limit)) {
      return {"the table's fields imply " + format_number("%.6g", frequency) +
              " MHz, not the stated " + format_number("%.6g", *table.stated_mhz) + " MHz" + unit};
    }
  } else if (!(frequency >= plausible_low_mhz && frequency <= plausible_high_mhz)) {
    return {"the table's fields imply " + format_number("%.6g", frequency) +
            " MHz, outside 1 MHz to 100 GHz" + unit};
  }
  return {};
}

}  // namespace

void judge(Report& report) {
  const Thresholds& limit = thresholds;
  auto& findings = report.findings;
  findings.clear();
  for (const char* section : {"record", "faithfulness", "resolution", "energy_gain",
                              "table_physics", "map_physics", "tracker_view", "transverse"}) {
    findings[section];
  }
  if (report.record && report.record->table_matches && !*report.record->table_matches) {
    findings["record"].push_back(
        report.record->table_from_record
            ? "the table has changed since the map was made (its SHA-256 is not the record's)"
            : "the table is not the one the map was made from (its SHA-256 is not the record's)");
  }
  findings["faithfulness"] = faithfulness_findings(report, limit.faithfulness);
  if (!(report.resolution.rms <= limit.resolution)) {
    findings["resolution"].push_back("bilinear and cubic interpolation of the table differ by " +
                                     format_number("%.3g", report.resolution.rms) + " (rms)");
  }
  const EnergyGainFigures& gain = report.energy_gain;
  if (!(std::fabs(gain.v0_difference) <= limit.voltage)) {
    findings["energy_gain"].push_back("V0 of map and table differ by " +
                                      format_number("%.3g", gain.v0_difference));
  }
  // The crest gain and phase of the map's planes against the table's nodes, tracked alike:
  // the planes too few for the field on the axis, or the map made with the other side.
  std::vector<Unverified> untracked;
  const auto not_tracked = [&untracked](const std::string& what, const std::string& reason) {
    for (const Unverified& item : untracked) {
      if (item.what == what) return;
    }
    untracked.push_back({what, "not tracked: " + reason});
  };
  const auto tracked_findings = [&](const std::string& who, const TrackedPair& pair) {
    // A side not tracked leaves the pair unjudged: never a particle that stops.
    if (!pair.map.tracked || !pair.table.tracked) {
      not_tracked("the crest gain of " + who + " (map against table)",
                  !pair.map.tracked ? pair.map.reason : pair.table.reason);
      return;
    }
    if (pair.map.gains != pair.table.gains) {
      findings["energy_gain"].push_back(who + ": " + (pair.map.gains ? "the table" : "the map") +
                                        " gives no gain at any phase, the other does");
      return;
    }
    if (!pair.map.gains) return;
    if (!(std::fabs(pair.gain_difference_of_v0) <= limit.gain)) {
      findings["energy_gain"].push_back(who + ": the crest gain of map and table differ by " +
                                        format_number("%.3g", pair.gain_difference_of_v0) +
                                        " of |q| V0");
    }
    if (pair.table.transit_time_factor >= limit.crest_phase_from_t &&
        !(std::fabs(pair.crest_phase_difference_deg) <= limit.crest_phase_deg)) {
      findings["energy_gain"].push_back(
          who + ": the crest phases of map and table differ by " +
          format_number("%.3g", pair.crest_phase_difference_deg) +
          " deg (a map made with the other side gives this)");
    }
  };
  if (gain.tracking.light) tracked_findings("v = c", *gain.tracking.light);
  if (gain.tracking.tracked && gain.tracking.particle) {
    tracked_findings(particle_text(*gain.tracking.particle), *gain.tracking.tracked);
  }
  const TablePhysicsFigures& table = report.table_physics;
  findings["table_physics"] = table_findings(table, limit.table_frequency);
  std::vector<std::string> refused;
  for (const RefusedFrequency& frequency : report.refused_frequencies) {
    refused.push_back(refused_frequency_text(frequency));
  }
  findings["table_physics"].insert(findings["table_physics"].begin(), refused.begin(),
                                   refused.end());
  // Without a figure of the table's own, the map is judged against the stated frequency.
  const bool own = std::isfinite(table.ampere_mhz);
  const std::optional<double> reference = own ? std::optional(table.ampere_mhz) : table.stated_mhz;
  if (reference && *reference != 0.0 && report.map_physics.points > 0) {
    const double ratio = report.map_physics.ampere_mhz / *reference;
    if (!(std::fabs(ratio - 1) <= limit.map_frequency)) {
      findings["map_physics"].push_back(
          "the map's fields imply " + format_number("%.6g", report.map_physics.ampere_mhz) +
          " MHz, " + (own ? "the table's " : "the stated ") + format_number("%.6g", *reference) +
          " MHz");
    }
  }
  if (report.tracker_view.beam_nodes > 0 && !(report.tracker_view.rms_beam <= limit.tracker_view)) {
    findings["tracker_view"].push_back(
        "the map read between its points differs from the table's nodes in the beam region by " +
        format_number("%.3g", report.tracker_view.rms_beam) + " of EMAX (rms)");
  }
  findings["transverse"] = transverse_findings(report.transverse);
  // The driving figures (section 7) are not judged, but a figure of them not tracked is one
  // the report cannot give.
  const auto drive_tracked = [](const DriveFigures& figures) {
    return (!figures.crest || figures.crest->tracked) &&
           (!figures.amplitude || figures.amplitude->tracked);
  };
  const auto drive_reason = [](const DriveFigures& figures) {
    return figures.crest && !figures.crest->tracked ? figures.crest->reason
                                                    : figures.amplitude->reason;
  };
  const DrivingFigures& driving = report.driving;
  if (driving.particle) {
    const std::string what = "how to drive the map for " + particle_text(*driving.particle);
    if (!drive_tracked(driving.drive.half)) {
      not_tracked(what, drive_reason(driving.drive.half));
    } else if (driving.drive.cell && !drive_tracked(*driving.drive.cell)) {
      not_tracked(what, drive_reason(*driving.drive.cell));
    }
  }
  report.lengths_not_verified = !table.stated_mhz;
  report.not_verified.clear();
  if (report.lengths_not_verified) report.not_verified.push_back(lengths_unverified());
  report.not_verified.insert(report.not_verified.end(), untracked.begin(), untracked.end());
  const int count = report.finding_count();
  report.verdict = count == 0 ? "consistent"
                              : std::to_string(count) + " finding" + (count > 1 ? "s" : "");
}

}  // namespace cavmap
