#include "check/report/report_text.h"

#include <cmath>

#include "check/numerics/text_format.h"
#include "check/report/transverse_report.h"
#include "check/report/verdict.h"

namespace cavmap {
namespace {

std::string g(const char* format, double value) {
  return format_number(format, value);
}

std::string at(const Report& report, const PointPlace& where) {
  return "plane " + std::to_string(where.plane) + ", row " + std::to_string(where.row) +
         ", column " + std::to_string(where.column) + " (r = " + g("%.4g", where.r_cm) +
         " cm, " + place_in_s(report, where.z_cm) + ")";
}

std::string crest_text(const CrestFigures& crest) {
  if (!crest.tracked) return "not tracked (" + crest.reason + ")";
  if (crest.cannot_start) return crest.reason;
  if (!crest.gains) return "no gain: " + crest.reason;
  return "crest phase " + g("%.3f", crest.crest_phase_deg) + " deg, gain " +
         g("%.7g", crest.gain_mev) + " MeV, T = " + g("%.6f", crest.transit_time_factor);
}

// What the amplitude and its crest phase are for a wanted gain, or why there is none.
std::string amplitude_text(const std::optional<AmplitudeFigures>& amplitude, double wanted) {
  if (!amplitude) return "";
  if (!amplitude->tracked)
    return "for " + g("%g", wanted) + " MeV: not tracked (" + amplitude->reason + ")";
  if (!amplitude->found) return "for " + g("%g", wanted) + " MeV: no amplitude (" + amplitude->reason + ")";
  return "for " + g("%g", wanted) + " MeV: amplitude " + g("%.6g", amplitude->amplitude_mv_per_m) +
         " MV/m at crest phase " + g("%.3f", amplitude->crest_phase_deg) + " deg";
}

std::string drive_line(const char* name, const DriveFigures& figures, double wanted,
                       const std::string& stretch) {
  std::string line = std::string(name) + " (" + stretch + "): length " + g("%.7g", figures.length_cm) +
                     " cm, V0 = " + g("%.7g", figures.v0_mv) + " MV, E0 = " +
                     g("%.7g", figures.e0_mv_per_m) + " MV/m";
  if (figures.crest) {
    line += "; at |EMAX|: " + crest_text(*figures.crest);
    line += "; " + amplitude_text(figures.amplitude, wanted);
  }
  return line;
}

std::string section_verdict(const std::vector<std::string>& found, bool unverified) {
  if (!found.empty()) {
    std::string text = "verdict: ";
    for (std::size_t n = 0; n < found.size(); ++n) text += (n ? "; " : "") + found[n];
    return text;
  }
  return unverified ? "verdict: consistent, " + not_verified_text(lengths_unverified())
                    : "verdict: consistent";
}

}  // namespace

std::string place_in_s(const Report& report, double z_cm) {
  const double direction = report.last_plane_z_cm < report.first_plane_z_cm ? -1.0 : 1.0;
  double s = (z_cm - report.first_plane_z_cm) * direction;
  if (std::fabs(s) < 1e-6) s = 0.0;
  return "s = " + g("%.5g", s) + " cm (table z = " + g("%.5g", z_cm) + " cm)";
}

std::string section_title(const std::string& section) {
  if (section == "faithfulness") {
    return "1. faithfulness: map against the conversion's interpolation of the table";
  }
  if (section == "resolution") return "2. resolution: bilinear against cubic interpolation of the table";
  if (section == "energy_gain") {
    return "3. the axis: V0 and the crest energy gain at amplitude |EMAX|, of the map's planes "
           "against the table's nodes";
  }
  if (section == "table_physics") return "4. the table's own physics";
  if (section == "map_physics") return "5. the map's own physics";
  if (section == "tracker_view") {
    return "6. the map as the tracker sees it: read linearly between its points, against the "
           "table's nodes";
  }
  return "7. how to drive the map: the amplitude and crest phase for a wanted energy gain, of "
         "the map (one half) and of the cell";
}

std::vector<std::string> faithfulness_lines(const Report& report, const FaithfulnessFigures& figures,
                                            double limit) {
  const LargestDifference& e = figures.e;
  const LargestDifference& b = figures.b;
  std::vector<std::string> lines = {"points within XAPER: " + std::to_string(figures.points)};
  if (figures.points == 0) {
    // An offset of more than XAPER moves every point of the mesh beyond it.
    lines.push_back("no point of the map lies within XAPER of the table's axis: nothing compared");
  } else {
    lines.push_back("largest |E difference|: " + g("%.3g", e.largest) + " of EMAX (" + e.component +
                    " " + g("%.7g", e.map) + " against " + g("%.7g", e.table) + "), at " +
                    at(report, e.at));
    lines.push_back("largest |H difference|: " + g("%.3g", b.largest) + " of the largest |H| (" +
                    g("%.6g", figures.largest_b) + " (A/m)/(MV/m)) (" + b.component +
                    ", which holds H), at " + at(report, b.at));
  }
  lines.push_back("threshold: " + g("%g", limit));
  if (figures.other_settings_tried) {
    lines.push_back(figures.matches
                        ? "the map matches side " + std::to_string(figures.matches->side) +
                              ", offset " + g("%g", figures.matches->offset_cm) + " cm"
                        : "the map matches neither side with this offset or none");
  }
  return lines;
}

std::vector<std::string> resolution_lines(const Report& report, const ResolutionFigures& figures,
                                          double limit,
                                          const std::vector<std::string>& coarse_warnings) {
  std::vector<std::string> lines = {
      "points compared: " + std::to_string(figures.points) + " (" +
          std::to_string(figures.near_metal) +
          " left out: in a cell next to a node without field)"};
  if (figures.points > 0) {
    lines.push_back("largest difference: " + g("%.3g", figures.largest) +
                    " (of |EMAX| for E, of the largest |H| for H), " + figures.component +
                    " at r = " + g("%.4g", figures.r_cm) + " cm, " +
                    place_in_s(report, figures.z_cm));
    lines.push_back("root mean square: " + g("%.3g", figures.rms));
  }
  lines.push_back("threshold: " + g("%g", limit) + " (root mean square)");
  // The conversion warns when the table has fewer nodes across (or along) than half the
  // map's points: the map then reads the table between its nodes, which loses nothing by
  // itself. What matters is whether the table resolves its field, which this section
  // measures.
  for (const std::string& direction : coarse_warnings) {
    const bool matters = !(figures.rms <= limit);
    lines.push_back("the conversion warned that the table's " + direction +
                    " mesh is coarser than half the map's: " +
                    (matters ? "it matters for this table: the table does not resolve its field "
                               "(rms above the threshold)"
                             : "it does not matter for this table: the table resolves its field "
                               "to within the threshold, and the map reads it linearly between "
                               "its nodes"));
  }
  return lines;
}

std::vector<std::string> energy_gain_lines(const EnergyGainFigures& figures, const Thresholds& limits) {
  std::vector<std::string> lines = {"line nearest the axis: row " + std::to_string(figures.row) +
                                    ", column " + std::to_string(figures.column) + " (r = " +
                                    g("%.3g", figures.r_cm) + " cm)"};
  lines.push_back("map: V0 = " + g("%.7g", figures.map.v0_mv) + " MV");
  lines.push_back("table: V0 = " + g("%.7g", figures.table.v0_mv) + " MV");
  lines.push_back("V0 difference (map - table) / table: " + g("%.3g", figures.v0_difference));
  const AxisGain& tracking = figures.tracking;
  if (tracking.frequency.mhz) {
    lines.push_back("tracked at amplitude |EMAX| = " + g("%.7g", tracking.amplitude) + " MV/m, " +
                    g("%.7g", *tracking.frequency.mhz) + " MHz (" + tracking.frequency.from +
                    "), in E = A m(s) cos(w t + phi), s and t = 0 at the map's first plane:");
    const auto pair_lines = [&lines](const std::string& who, const TrackedPair& pair) {
      // A particle from rest that cannot start on the map's line: one line, for both.
      if (pair.map.cannot_start && pair.table.cannot_start) {
        lines.push_back(who + ": " + pair.map.reason + " (the map's first plane, and the table)");
        return;
      }
      lines.push_back(who + ": map: " + crest_text(pair.map));
      lines.push_back(who + ": table: " + crest_text(pair.table));
      if (pair.map.gains && pair.table.gains) {
        lines.push_back(who + ": gain difference (map - table) " + g("%.3g", pair.gain_difference) +
                        " of the table's gain, " + g("%.3g", pair.gain_difference_of_v0) +
                        " of |q| V0; crest phase difference " +
                        g("%.3g", pair.crest_phase_difference_deg) + " deg");
      }
    };
    if (tracking.light) pair_lines("v = c (charge +e)", *tracking.light);
    if (tracking.tracked && tracking.particle) pair_lines(particle_text(*tracking.particle), *tracking.tracked);
  } else {
    lines.push_back("no frequency (give --frequency; the table's fields imply none from 1 MHz to "
                    "100 GHz): no tracking");
  }
  lines.push_back("thresholds: " + g("%g", limits.voltage) + " (V0, relative), " +
                  g("%g", limits.gain) + " of |q| V0 (the gain), " + g("%g", limits.crest_phase_deg) +
                  " deg (the crest phase, where T is " + g("%g", limits.crest_phase_from_t) +
                  " or more)");
  return lines;
}

std::vector<std::string> table_physics_lines(const Report& report, const TablePhysicsFigures& figures,
                                             double limit,
                                             const std::string& frequency_source) {
  std::vector<std::string> lines = {"Ampere's law (curl H = eps0 w E) over " +
                                    std::to_string(figures.nodes) + " interior nodes: " +
                                    g("%.6g", figures.ampere_mhz) + " MHz"};
  for (const RefusedFrequency& refused : report.refused_frequencies) {
    lines.push_back(refused_frequency_text(refused) +
                    " (a frequency is above 0 and finite, as "
                    "--frequency takes it)");
  }
  if (figures.stated_mhz) {
    const std::string source = frequency_source == from_given ? "given" : "stated by the table";
    lines.push_back(source + ": " + g("%.6g", *figures.stated_mhz) + " MHz, difference " +
                    g("%+.3g", figures.difference));
    lines.push_back("threshold: " + g("%g", limit) + " (relative)");
  } else {
    lines.push_back("no stated frequency (give --frequency): judged only against " +
                    g("%g", plausible_low_mhz) + " MHz to " + g("%g", plausible_high_mhz / 1e3) +
                    " GHz, which a wrong unit of length does not leave");
  }
  if (!figures.suspected_unit.empty()) {
    std::string text = "suspected fault: ";
    for (std::size_t n = 0; n < figures.suspected_unit.size(); ++n) {
      text += (n ? ", or " : "") + figures.suspected_unit[n];
    }
    lines.push_back(text);
  }
  if (figures.divergence) {
    const TableDivergence& d = *figures.divergence;
    lines.push_back("|div E| x spacing / largest |E| over " + std::to_string(d.nodes) +
                    " nodes off metal walls: largest " + g("%.3g", d.largest) + " at r = " +
                    g("%.4g", d.r_cm) + " cm, " + place_in_s(report, d.z_cm) + "; rms " +
                    g("%.3g", d.rms) + " (" + not_judged_divergence + ")");
  }
  return lines;
}

std::vector<std::string> map_physics_lines(const Report& report, const MapPhysicsFigures& figures,
                                           double limit, std::optional<double> table_mhz) {
  const bool reference = table_mhz && *table_mhz != 0.0;
  const double ratio = reference ? figures.ampere_mhz / *table_mhz - 1 : NAN;
  const MapDivergence& d = figures.divergence;
  const std::string over = "Ampere's law (curl H = eps0 w E) over " + std::to_string(figures.points) +
                           " interior points (" + std::to_string(figures.left_out) +
                           " left out: not interpolated or on the border)";
  if (figures.points == 0) {
    return {over + ": no point to take it at, nothing to judge"};
  }
  return {
      over + ": " + g("%.6g", figures.ampere_mhz) + " MHz",
      reference ? "against the table's " + g("%.6g", *table_mhz) + " MHz: difference " +
                      g("%+.3g", ratio)
                : "no frequency of the table to judge it against",
      "threshold: " + g("%g", limit) + " (relative)",
      "|div E| x spacing / largest |E| over " + std::to_string(d.points) +
          " points off metal walls: largest " + g("%.3g", d.largest) + " at " + at(report, d.at) +
          "; rms " + g("%.3g", d.rms) + " (" + not_judged_divergence + ")",
  };
}

std::vector<std::string> tracker_view_lines(const Report& report, double limit) {
  const TrackerViewFigures& figures = report.tracker_view;
  const auto largest_text = [&report](const TrackerLargest& largest) {
    const std::string where =
        largest.last_plane ? ", on the table's z max, where the map holds node values along r" : "";
    return g("%.3g", largest.largest) + " of EMAX, " + largest.component + " at r = " +
           g("%.4g", largest.r_cm) + " cm, " + place_in_s(report, largest.z_cm) + ", azimuth " +
           g("%g", largest.azimuth_deg) + " deg" + where + " (map " + g("%.4g", largest.map) +
           ", table " + g("%.4g", largest.table) + ")";
  };
  std::vector<std::string> lines;
  lines.push_back(figures.beam_below_radius
                      ? "beam region: r below the bore, " + g("%.4g", figures.beam_radius_cm) +
                            " cm, whose radial line meets the metal (or give --beam-radius)"
                      : "beam region: r up to " + g("%.4g", figures.beam_radius_cm) + " cm (" +
                            (report.shape.bore_from_metal ? "XAPER, inside the bore"
                                                          : "no bore: XAPER") +
                            ", or --beam-radius)");
  if (figures.beam_nodes == 0) {
    lines.push_back("no node that carries field lies in the beam region (the axis runs through "
                    "metal and nothing is open around it): nothing to judge");
  } else {
    lines.push_back("in the beam region: " + std::to_string(figures.beam_nodes) +
                    " nodes with field, each from " + std::to_string(figures.azimuths) +
                    " azimuths; root mean square " + g("%.3g", figures.rms_beam) +
                    " of EMAX (H as Z0 H)");
    if (figures.largest_beam) {
      lines.push_back("largest difference in the beam region: " + largest_text(*figures.largest_beam));
    }
  }
  std::string compared = "over every node within XAPER (shown, not judged: near metal it "
                         "mostly counts the nodes there): " + std::to_string(figures.nodes) +
                         " nodes, " + std::to_string(figures.without_field) +
                         " without field left out";
  if (figures.outside) {
    compared += ", " + std::to_string(figures.outside) +
                " places (node and azimuth) beyond the rows, which the offset moves";
  }
  lines.push_back(compared + "; root mean square " + g("%.3g", figures.rms));
  if (figures.largest) lines.push_back("largest difference within XAPER: " + largest_text(*figures.largest));
  if (figures.axis) {
    const TrackerAxis& axis = *figures.axis;
    lines.push_back("on the axis: largest Ez difference " + g("%.3g", axis.largest) +
                    " of EMAX at " + place_in_s(report, axis.z_cm) + " (map " + g("%.4g", axis.map) +
                    ", table " + g("%.4g", axis.table) + ")");
  }
  lines.push_back("threshold: " + g("%g", limit) + " (root mean square in the beam region)");
  return lines;
}

std::vector<std::string> driving_lines(const Report& report) {
  const DrivingFigures& figures = report.driving;
  const std::string& unit = figures.e_unit;
  const double emax = figures.emax;
  std::vector<std::string> lines = {
      "EMAX = " + g("%.7g", emax) + " " + unit +
          ": the map holds the fields divided by EMAX with its sign, so amplitude " +
          g("%.7g", std::fabs(emax)) + " " + unit + " gives the solver's own field" +
          (emax < 0 ? " reversed, which the phase takes up (amplitudes here are positive, each "
                      "with its crest phase)"
                    : ""),
  };
  if (figures.frequency_mhz) {
    lines.push_back("convention: the tracker's field E(s, t) = A m(s) cos(w t + phi), A > 0, m the "
                    "map's on-axis EZ read linearly between its planes, s and t = 0 at the first "
                    "plane; " + g("%.7g", *figures.frequency_mhz) + " MHz (" + figures.frequency_from +
                    "); " + (figures.particle ? particle_text(*figures.particle) + " (charge " +
                                                    (figures.particle->kind.charge < 0 ? "-" : "+") +
                                                    (std::abs(figures.particle->kind.charge) == 1
                                                         ? std::string("e")
                                                         : std::to_string(std::abs(figures.particle->kind.charge)) + "e") +
                                                    ") entering at s = 0"
                                              : std::string("v = c, charge +e")));
  } else {
    lines.push_back("no frequency (give --frequency MHZ; the table's fields imply none from 1 MHz "
                    "to 100 GHz): lengths and V0 only");
  }
  const double wanted = figures.wanted_gain_mev;
  const double length = std::fabs(report.last_plane_z_cm - report.first_plane_z_cm);
  const std::string half_stretch = "the map, s from 0 to " + g("%.6g", length) + " cm";
  const std::string cell_stretch = "the side 1 map, then the side -1 map, s from 0 to " +
                                   g("%.6g", 2 * length) + " cm, t = 0 at the side 1 map's first plane";
  lines.push_back(drive_line("half", figures.drive.half, wanted, half_stretch));
  if (figures.drive.cell) {
    lines.push_back(drive_line("cell", *figures.drive.cell, wanted, cell_stretch));
  } else {
    lines.push_back("cell: left out: " + figures.drive.cell_reason);
  }
  if (figures.light) {
    lines.push_back(drive_line("v = c, half", figures.light->half, wanted, "the map"));
    if (figures.light->cell) lines.push_back(drive_line("v = c, cell", *figures.light->cell, wanted, "the cell"));
  }
  if (figures.amplitude_per_v0) {
    lines.push_back("E0 is the average |Ez| over the length, V0 / length; the amplitude for a wanted "
                    "V0 of the map is " + g("%.6g", *figures.amplitude_per_v0) + " x V0 (" + unit +
                    " per MV), for a wanted E0 " + g("%.6g", figures.amplitude_per_e0.value_or(NAN)) +
                    " x E0");
  } else {
    lines.push_back("no field on the line nearest the axis: V0 is 0, no amplitude follows from it");
  }
  lines.push_back("CCELL: XAPER = " + g("%.9g", figures.xaper_cm) + " cm, YAPER = " +
                  g("%.9g", figures.yaper_cm) + " cm, SYM = " + std::to_string(figures.sym));
  return lines;
}

std::string verdict_line(const Report& report) {
  std::vector<std::string> found;
  for (const char* section : {"record", "faithfulness", "resolution", "energy_gain",
                              "table_physics", "map_physics", "tracker_view", "transverse"}) {
    const auto it = report.findings.find(section);
    if (it != report.findings.end()) found.insert(found.end(), it->second.begin(), it->second.end());
  }
  const std::string unverified = not_verified_text(report.not_verified);
  if (report.finding_count() > 0) {
    if (!unverified.empty()) found.push_back(unverified);
    std::string text = "verdict: " + report.verdict + ": ";
    for (std::size_t n = 0; n < found.size(); ++n) text += (n ? "; " : "") + found[n];
    return text;
  }
  return unverified.empty() ? "verdict: consistent" : "verdict: consistent, " + unverified;
}

std::vector<std::string> report_lines(const Report& report, const std::string& map_name,
                                      const std::string& table_name,
                                      const std::string& settings_line) {
  const TableSummary& table = report.table;
  std::vector<std::string> lines;
  if (!settings_line.empty()) lines.push_back(settings_line);
  lines.push_back("map " + map_name + ", table " + table_name + " (" + table.kind + ", " +
                  std::to_string(table.nodes_r) + " x " + std::to_string(table.nodes_z) +
                  " nodes in r x z, DR " + g("%.5g", table.dr_cm) + " cm, DZ " +
                  g("%.5g", table.dz_cm) + " cm), side " + std::to_string(report.side) +
                  ", offset " + g("%g", report.offset_cm) + " cm");
  lines.push_back("EMAX " + g("%.7g", table.emax_mv_per_m) + " MV/m, XAPER " +
                  g("%.7g", report.xaper_cm) + " cm");
  if (!report.record) {
    lines.push_back("record: none beside the map (a map of an older cavmap, or renamed)");
  } else {
    const RecordIdentity& record = *report.record;
    const std::string state =
        !record.table_matches ? "the record holds no SHA-256 of the table: not compared"
        : *record.table_matches ? "the table's SHA-256 is the record's"
                                : "the table's SHA-256 is NOT the record's";
    lines.push_back("record: " + record.file + " (" + record.program + "): " + state);
  }
  for (const std::string& line : report.shape_lines) lines.push_back(line);
  const Thresholds& limits = thresholds;
  const TablePhysicsFigures& own = report.table_physics;
  const std::optional<double> table_mhz =
      std::isfinite(own.ampere_mhz) ? std::optional(own.ampere_mhz) : own.stated_mhz;
  const std::vector<std::pair<std::string, std::vector<std::string>>> bodies = {
      {"faithfulness", faithfulness_lines(report, report.faithfulness, limits.faithfulness)},
      {"resolution", resolution_lines(report, report.resolution, limits.resolution, report.coarse_warnings)},
      {"energy_gain", energy_gain_lines(report.energy_gain, limits)},
      {"table_physics", table_physics_lines(report, report.table_physics, limits.table_frequency,
                                            report.frequency_source)},
      {"map_physics", map_physics_lines(report, report.map_physics, limits.map_frequency, table_mhz)},
      {"tracker_view", tracker_view_lines(report, limits.tracker_view)},
  };
  for (const auto& [section, body] : bodies) {
    lines.push_back("");
    lines.push_back(section_title(section));
    for (const std::string& line : body) lines.push_back("  " + line);
    lines.push_back("  " + section_verdict(report.findings.at(section),
                                           section == "table_physics" && report.lengths_not_verified));
  }
  lines.push_back("");
  lines.push_back(section_title("driving"));
  for (const std::string& line : driving_lines(report)) lines.push_back("  " + line);
  lines.push_back("");
  lines.push_back(transverse_title);
  for (const std::string& line : transverse_lines(report)) lines.push_back("  " + line);
  lines.push_back("  " + section_verdict(report.findings.at("transverse"), false));
  lines.push_back("");
  lines.push_back(verdict_line(report));
  return lines;
}

}  // namespace cavmap
