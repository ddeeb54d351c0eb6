/*
 * Turns a judged Report into the text lines of the printed check. report_lines puts a heading
 * first, then a titled and indented body for six sections, closed by the section's own verdict,
 * then the driving figures and the overall verdict. The functions that build the bodies only
 * format: a limit handed to them is printed, not compared, because the findings come ready in the
 * report. judge() therefore has to fill the report before report_lines or verdict_line reads it.
 * Figures that may be absent are tested first, and their absence is either put into words or
 * leaves the line out.
 */
#include "check/report_text.h"

#include <cmath>

#include "check/text_format.h"
#include "check/verdict.h"

namespace cavmap {
namespace {

// The spec is a printf-style format, so "%.3g" turns 0.0012345 into "0.00123": significant digits,
// not decimals.
std::string g(const char* spec, double value) {
  return format_number(spec, value);
}

// Gives the indices as well as the coordinates, so that a point can be found in the map's arrays
// and in space; r has four significant digits and z five.
std::string at(const PointPlace& where) {
  return "plane " + std::to_string(where.plane) + ", row " + std::to_string(where.row) +
         ", column " + std::to_string(where.column) + " (r = " + g("%.4g", where.r_cm) +
         " cm, z = " + g("%.5g", where.z_cm) + " cm)";
}

// Findings take precedence: a section that has some does not mention the unverified lengths, which
// verdict_line then adds to the overall verdict.
std::string section_verdict(const std::vector<std::string>& found, bool unverified) {
  if (!found.empty()) {
    std::string text = "verdict: ";
    // The separator goes before every finding but the first: "a" and "b" give "verdict: a; b".
    for (std::size_t n = 0; n < found.size(); ++n) text += (n ? "; " : "") + found[n];
    return text;
  }
  return unverified ? "verdict: consistent, " + not_verified_text() : "verdict: consistent";
}

}  // namespace

// The keys are those of report.findings, except "driving", which has no branch of its own.
std::string section_title(const std::string& section) {
  if (section == "faithfulness") {
    return "1. faithfulness: map against the conversion's interpolation of the table";
  }
  if (section == "resolution") return "2. resolution: bilinear against cubic interpolation of the table";
  if (section == "energy_gain") return "3. energy gain on the axis";
  if (section == "table_physics") return "4. the table's own physics";
  if (section == "map_physics") return "5. the map's own physics";
  if (section == "tracker_view") {
    return "6. the map as the tracker sees it: read linearly between its points, against the "
           "table's nodes";
  }
  // Reached by "driving" and by any key not matched above, so a new section needs its branch
  // before this line or it is printed under the title of section 7.
  return "7. how to drive the map";
}

// E is given as a fraction of EMAX and B as a fraction of the largest |B|, whose value is printed
// beside it so that the fraction can be turned back into a field.
std::vector<std::string> faithfulness_lines(const FaithfulnessFigures& figures, double limit) {
  const LargestDifference& e = figures.e;
  const LargestDifference& b = figures.b;
  std::vector<std::string> lines = {
      "points within XAPER: " + std::to_string(figures.points),
      "largest |E difference|: " + g("%.3g", e.largest) + " of EMAX (" + e.component + " " +
          g("%.7g", e.map) + " against " + g("%.7g", e.table) + "), at " + at(e.at),
      "largest |B difference|: " + g("%.3g", b.largest) + " of the largest |B| (" +
          g("%.6g", figures.largest_b) + " (A/m)/(MV/m)) (" + b.component + "), at " + at(b.at),
      "threshold: " + g("%g", limit),
  };
  // The line appears only when other settings were tried. An empty matches then means that none of
  // them fitted, which is a result in itself and not a missing figure.
  if (figures.other_settings_tried) {
    lines.push_back(figures.matches
                        ? "the map matches side " + std::to_string(figures.matches->side) +
                              ", offset " + g("%g", figures.matches->offset_cm) + " cm"
                        : "the map matches neither side with this offset or none");
  }
  return lines;
}

// The threshold applies to the root mean square, as its line says; the largest difference and its
// place are there to show where the table is coarsest against the cubic reading.
std::vector<std::string> resolution_lines(const ResolutionFigures& figures, double limit) {
  return {
      "points compared: " + std::to_string(figures.points) + " (" +
          std::to_string(figures.near_metal) +
          " left out: in a cell next to a node without field)",
      "largest difference: " + g("%.3g", figures.largest) +
          " (of |EMAX| for E, of the largest |H| for H), " + figures.component + " at r = " +
          g("%.4g", figures.r_cm) + " cm, z = " + g("%.5g", figures.z_cm) + " cm",
      "root mean square: " + g("%.3g", figures.rms),
      "threshold: " + g("%g", limit) + " (root mean square)",
  };
}

// V0 needs no frequency and is printed in every case; voltage, phase and T at v = c follow only
// when there is one. The differences are map minus table, so a positive V0 difference means that
// the map gives more than a table with positive V0.
std::vector<std::string> energy_gain_lines(const EnergyGainFigures& figures, double limit) {
  std::vector<std::string> lines = {"line nearest the axis: row " + std::to_string(figures.row) +
                                    ", column " + std::to_string(figures.column) + " (r = " +
                                    g("%.3g", figures.r_cm) + " cm)"};
  lines.push_back("map: V0 = " + g("%.7g", figures.map.v0_mv) + " MV");
  lines.push_back("table: V0 = " + g("%.7g", figures.table.v0_mv) + " MV");
  lines.push_back("V0 difference (map - table) / table: " + g("%.3g", figures.v0_difference));
  if (figures.frequency_mhz) {
    lines.push_back("at " + g("%.7g", *figures.frequency_mhz) + " MHz, v = c:");
    // The pairs hold references into figures, so neither AxisVoltage is copied; figures outlives
    // the loop. Map comes before table, as in the V0 lines above.
    for (const auto& [name, values] :
         {std::pair<const char*, const AxisVoltage&>{"map", figures.map}, {"table", figures.table}}) {
      lines.push_back(std::string(name) + ": V = " + g("%.7g", values.v_mv) + " MV, phase " +
                      g("%.3f", values.phase_deg) + " deg, T = " +
                      g("%.6f", values.transit_time_factor));
    }
    lines.push_back("V difference / V0: " + g("%.3g", figures.v_difference) +
                    "; phase difference " + g("%.3g", figures.phase_difference_deg) +
                    " deg; T difference " + g("%.3g", figures.transit_time_factor_difference));
  } else {
    lines.push_back("no frequency (give --frequency): no v = c voltage");
  }
  lines.push_back("threshold: " + g("%g", limit) + " (relative, V0 and V)");
  return lines;
}

// With a stated frequency the difference is printed with its threshold; without one the limit is
// not printed at all, and the plausible range takes its place.
std::vector<std::string> table_physics_lines(const TablePhysicsFigures& figures, double limit) {
  std::vector<std::string> lines = {"Ampere's law (curl H = eps0 w E) over " +
                                    std::to_string(figures.nodes) + " interior nodes: " +
                                    g("%.6g", figures.ampere_mhz) + " MHz"};
  if (figures.stated_mhz) {
    // The plus flag keeps the direction visible: 0.0123 is printed as "+0.0123", meaning above the
    // stated frequency if the difference is positive.
    lines.push_back("stated: " + g("%.6g", *figures.stated_mhz) + " MHz, difference " +
                    g("%+.3g", figures.difference));
    lines.push_back("threshold: " + g("%g", limit) + " (relative)");
  } else {
    // The upper bound is held in MHz and divided by 1e3 for print, so a bound of 30000 would read
    // "30 GHz".
    lines.push_back("no stated frequency (give --frequency): judged only against " +
                    g("%g", plausible_low_mhz) + " MHz to " + g("%g", plausible_high_mhz / 1e3) +
                    " GHz, which a wrong unit of length does not leave");
  }
  // Several units can explain the same fault, so they are listed as alternatives: two entries are
  // joined as "first, or second".
  if (!figures.suspected_unit.empty()) {
    std::string text = "suspected fault: ";
    for (std::size_t n = 0; n < figures.suspected_unit.size(); ++n) {
      text += (n ? ", or " : "") + figures.suspected_unit[n];
    }
    lines.push_back(text);
  }
  // Printed for information: the text carries not_judged_divergence, and no threshold stands
  // beside it.
  if (figures.divergence) {
    const TableDivergence& d = *figures.divergence;
    lines.push_back("|div E| x spacing / largest |E| over " + std::to_string(d.nodes) +
                    " nodes off metal walls: largest " + g("%.3g", d.largest) + " at r = " +
                    g("%.4g", d.r_cm) + " cm, z = " + g("%.5g", d.z_cm) + " cm; rms " +
                    g("%.3g", d.rms) + " (" + not_judged_divergence + ")");
  }
  return lines;
}

// The map's frequency is set against table_mhz, which report_lines chooses, and not directly
// against a stated one. The limit is printed even when there is nothing to compare with.
std::vector<std::string> map_physics_lines(const MapPhysicsFigures& figures, double limit,
                                           std::optional<double> table_mhz) {
  // Zero is ruled out along with an absent value because the next line divides by it.
  const bool reference = table_mhz && *table_mhz != 0.0;
  // The relative difference: 2997 MHz for the map against 3000 MHz for the table gives 2997 / 3000
  // - 1 = -0.001. The NAN is a filler that is not printed, since the text below tests reference
  // again.
  const double ratio = reference ? figures.ampere_mhz / *table_mhz - 1 : NAN;
  const MapDivergence& d = figures.divergence;
  return {
      "Ampere's law (curl B = eps0 w E) over " + std::to_string(figures.points) +
          " interior points (" + std::to_string(figures.left_out) +
          " left out: not interpolated or on the border): " + g("%.6g", figures.ampere_mhz) +
          " MHz",
      reference ? "against the table's " + g("%.6g", *table_mhz) + " MHz: difference " +
                      g("%+.3g", ratio)
                : "no frequency of the table to judge it against",
      "threshold: " + g("%g", limit) + " (relative)",
      "|div E| x spacing / largest |E| over " + std::to_string(d.points) +
          " points off metal walls: largest " + g("%.3g", d.largest) + " at " + at(d.at) +
          "; rms " + g("%.3g", d.rms) + " (" + not_judged_divergence + ")",
  };
}

// The root mean square is what the threshold applies to; the largest difference and the one on the
// axis are optional and drop out without a word when absent.
std::vector<std::string> tracker_view_lines(const TrackerViewFigures& figures, double limit) {
  // The parenthesis opened here stays open, so that the clause on places beyond the rows can still
  // join it; it is closed where lines is built.
  std::string compared = "nodes compared: " + std::to_string(figures.nodes) + ", each from " +
                         std::to_string(figures.azimuths) + " azimuths (" +
                         std::to_string(figures.without_field) + " without field left out";
  if (figures.outside) {
    compared += "; " + std::to_string(figures.outside) +
                " places (node and azimuth) beyond the rows, which the offset moves";
  }
  std::vector<std::string> lines = {compared + ")", "root mean square: " + g("%.3g", figures.rms) +
                                                        " of EMAX (H as Z0 H)"};
  if (figures.largest) {
    const TrackerLargest& largest = *figures.largest;
    // Marks a largest difference on the last plane, where the map holds node values along r, so
    // that it is not read as one from an ordinary plane.
    const std::string where =
        largest.last_plane ? ", the last plane, where the map holds node values along r" : "";
    lines.push_back("largest difference: " + g("%.3g", largest.largest) + " of EMAX, " +
                    largest.component + " at r = " + g("%.4g", largest.r_cm) + " cm, z = " +
                    g("%.5g", largest.z_cm) + " cm, azimuth " + g("%g", largest.azimuth_deg) +
                    " deg" + where + " (map " + g("%.4g", largest.map) + ", table " +
                    g("%.4g", largest.table) + ")");
  }
  if (figures.axis) {
    const TrackerAxis& axis = *figures.axis;
    lines.push_back("on the axis: largest Ez difference " + g("%.3g", axis.largest) +
                    " of EMAX at z = " + g("%.5g", axis.z_cm) + " cm (map " + g("%.4g", axis.map) +
                    ", table " + g("%.4g", axis.table) + ")");
  }
  lines.push_back("threshold: " + g("%g", limit) + " (root mean square)");
  return lines;
}

// Nothing here is judged: the function takes no limit, and report_lines prints no verdict under
// it.
std::vector<std::string> driving_lines(const DrivingFigures& figures) {
  const std::string& unit = figures.e_unit;
  std::vector<std::string> lines = {
      "EMAX = " + g("%.7g", figures.emax) + " " + unit +
          ": the map holds the fields divided by it, so amplitude " + g("%.7g", figures.emax) +
          " " + unit + " gives the solver's own field",
      "length along z: " + g("%.7g", figures.length_cm) + " cm",
      "V0 = " + g("%.7g", figures.v0_mv) + " MV on the line nearest the axis; E0 = V0 / length = " +
          g("%.7g", figures.e0_mv_per_m) + " MV/m",
  };
  if (figures.frequency_mhz) {
    lines.push_back("at " + g("%.7g", *figures.frequency_mhz) + " MHz, v = c: T = " +
                    g("%.6f", figures.transit_time_factor) + ", phase " +
                    g("%.3f", figures.phase_deg) + " deg, V = T V0 = " + g("%.7g", figures.v_mv) +
                    " MV");
  } else {
    lines.push_back("no frequency (give --frequency): no T and no phase");
  }
  // This one optional decides for all three lines. The other two fall back to NAN, so a missing
  // companion would print as "nan" instead of an empty optional being read.
  if (figures.amplitude_per_v0) {
    lines.push_back("EMAX / E0 = " + g("%.6g", figures.emax_over_e0.value_or(NAN)));
    // The factor is multiplied by the wanted V0 in MV: with 10 MV/m per MV, a V0 of 2 MV needs
    // amplitude 20 MV/m.
    lines.push_back("amplitude for a wanted V0: " + g("%.6g", *figures.amplitude_per_v0) +
                    " x V0 (" + unit + " per MV)");
    lines.push_back("amplitude for a wanted E0: " + g("%.6g", figures.amplitude_per_e0.value_or(NAN)) +
                    " x E0");
  } else {
    lines.push_back("no field on the line nearest the axis: V0 is 0, no amplitude follows from it");
  }
  // Nine significant digits are enough to reproduce any single-precision number; the heading
  // prints XAPER with seven, so the two may differ in their last digits.
  lines.push_back("CCELL: XAPER = " + g("%.9g", figures.xaper_cm) + " cm, YAPER = " +
                  g("%.9g", figures.yaper_cm) + " cm, SYM = " + std::to_string(figures.sym));
  return lines;
}

// Gathers the findings of all sections into one line, in the order of the list below and not in
// that of the container. Findings under a key missing from this list would not have their text
// here.
std::string verdict_line(const Report& report) {
  std::vector<std::string> found;
  // "record" has no titled body in report_lines, so this line is the only place where the text of
  // its findings is printed.
  for (const char* section : {"record", "faithfulness", "resolution", "energy_gain",
                              "table_physics", "map_physics", "tracker_view"}) {
    const auto it = report.findings.find(section);
    if (it != report.findings.end()) found.insert(found.end(), it->second.begin(), it->second.end());
  }
  // With findings, the unverified lengths become the last item: "a; b; lengths not verified ...".
  // Without any, nothing is added here and the final return words it after "consistent".
  if (report.lengths_not_verified) {
    if (!found.empty()) found.push_back(not_verified_text());
  }
  if (report.finding_count() > 0) {
    std::string text = "verdict: " + report.verdict + ": ";
    for (std::size_t n = 0; n < found.size(); ++n) text += (n ? "; " : "") + found[n];
    return text;
  }
  return report.lengths_not_verified ? "verdict: consistent, " + not_verified_text()
                                     : "verdict: consistent";
}

// An empty settings_line is left out entirely, so the output then starts with the map and table
// line.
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
    // Three states: an empty optional means there was no hash to compare, and only then may the
    // value inside be read. Testing for emptiness first keeps "not compared" apart from "NOT the
    // record's".
    const std::string state =
        !record.table_matches ? "the record holds no SHA-256 of the table: not compared"
        : *record.table_matches ? "the table's SHA-256 is the record's"
                                : "the table's SHA-256 is NOT the record's";
    lines.push_back("record: " + record.file + " (" + record.program + "): " + state);
  }
  const Thresholds& limits = thresholds;
  const TablePhysicsFigures& own = report.table_physics;
  // The frequency found from the table's own fields is preferred; the stated one steps in when
  // that is NaN or infinite. If neither exists, the map's section says that it has no reference.
  const std::optional<double> table_mhz =
      std::isfinite(own.ampere_mhz) ? std::optional(own.ampere_mhz) : own.stated_mhz;
  // A vector keeps the printed order. Each key serves twice, for section_title and for the lookup
  // in report.findings, so both must know it.
  const std::vector<std::pair<std::string, std::vector<std::string>>> bodies = {
      {"faithfulness", faithfulness_lines(report.faithfulness, limits.faithfulness)},
      {"resolution", resolution_lines(report.resolution, limits.resolution)},
      {"energy_gain", energy_gain_lines(report.energy_gain, limits.voltage)},
      {"table_physics", table_physics_lines(report.table_physics, limits.table_frequency)},
      {"map_physics", map_physics_lines(report.map_physics, limits.map_frequency, table_mhz)},
      {"tracker_view", tracker_view_lines(report.tracker_view, limits.tracker_view)},
  };
  for (const auto& [section, body] : bodies) {
    lines.push_back("");
    lines.push_back(section_title(section));
    for (const std::string& line : body) lines.push_back("  " + line);
    // at() throws on a missing key, so each of the six sections needs an entry in findings, even
    // an empty one; verdict_line merely skips absent keys. Only the table's physics mentions the
    // unverified lengths.
    lines.push_back("  " + section_verdict(report.findings.at(section),
                                           section == "table_physics" && report.lengths_not_verified));
  }
  lines.push_back("");
  lines.push_back(section_title("driving"));
  for (const std::string& line : driving_lines(report.driving)) lines.push_back("  " + line);
  lines.push_back("");
  lines.push_back(verdict_line(report));
  return lines;
}

}  // namespace cavmap
