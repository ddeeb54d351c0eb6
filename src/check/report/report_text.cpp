/*
 * Turns the figures of a finished Report into the plain text lines the command prints. A function
 * for a section's body reads its part of the report and returns unindented lines, and small
 * helpers word the pieces that several sections share, such as a place, a crest, an amplitude or a
 * stretch of the axis. The path starts in report_lines, which prints the heading, walks
 * section_table, gets a body from section_lines, indents it and adds the section's verdict where
 * the row is judged. The judging is already done when this code runs: findings and figures are
 * read from the report, and thresholds are mostly quoted beside them. Missing figures are held as
 * empty optionals, flags or zero counts, and these are tested before the numbers that depend on
 * them are printed.
 */
#include "check/report/report_text.h"

#include <cmath>

#include "check/numerics/text_format.h"
#include "check/report/cell_lines.h"
#include "check/report/reasons.h"
#include "check/report/shape_lines.h"
#include "check/report/transverse_report.h"
#include "check/report/verdict.h"

namespace cavmap {
namespace {

// Gives a mesh point both by its indices, printed as stored, and by its position. The axial part
// goes through place_in_s, so the reader gets s along the map and the table's z together.
std::string at(const Report& report, const PointPlace& where) {
  return "plane " + std::to_string(where.plane) + ", row " + std::to_string(where.row) +
         ", column " + std::to_string(where.column) + " (r = " + format_number("%.4g", where.r_cm) +
         " cm, " + place_in_s(report, where.z_cm) + ")";
}

}  // namespace

// The tests run from the most basic failure to the mildest: not tracked at all, tracked but unable
// to start, started but without gain. The phase, gain and T are printed only when all three have
// been passed, so a figure without a meaning is not shown as a number.
std::string crest_text(const CrestFigures& crest) {
  const std::string reason = no_figure_text(crest.why);
  if (!crest.tracked) return "not tracked (" + reason + ")";
  // The reason stands alone here, without a prefix, because it is already the whole statement.
  // energy_gain_lines prints the same bare reason when neither the map's nor the table's particle
  // can start.
  if (crest.cannot_start) return reason;
  if (!crest.gains) return "no gain: " + reason;
  return "crest phase " + format_number("%.3f", crest.crest_phase_deg) + " deg, gain " +
         format_number("%.7g", crest.gain_mev) + " MeV, T = " + format_number("%.6f", crest.transit_time_factor);
}

// An empty optional gives an empty text. Otherwise the wanted gain opens the text in all three
// outcomes, so a failure still says which gain could not be reached. The amplitude and its phase
// belong together: the phase printed here is the one found at that amplitude, not the one
// crest_text gives at |EMAX|.
std::string amplitude_text(const std::optional<AmplitudeFigures>& amplitude, double wanted) {
  if (!amplitude) return "";
  if (!amplitude->tracked)
    return "for " + format_number("%g", wanted) + " MeV: not tracked (" + no_figure_text(amplitude->why) + ")";
  // Tracked but not found is a different outcome from not tracked: the tracking ran, yet no
  // amplitude gave the wanted gain, and the amplitude fields are not read.
  if (!amplitude->found) {
    return "for " + format_number("%g", wanted) + " MeV: no amplitude (" + no_figure_text(amplitude->why) + ")";
  }
  return "for " + format_number("%g", wanted) + " MeV: amplitude " + format_number("%.6g", amplitude->amplitude_mv_per_m) +
         " MV/m at crest phase " + format_number("%.3f", amplitude->crest_phase_deg) + " deg";
}

std::string speed_of_light_name(int charge) { return "v = c (charge " + charge_text(charge) + ")"; }

namespace {

// What V0 is, where the report first gives it.
std::string v0_definition_line() {
  return "V0 = the integral of |Ez| ds over the map along this line (MV), the field linear "
         "between the map's planes or the table's nodes";
}

// What the report's T is: the tracked crest gain over |q| V0.
std::string tracked_t_definition() { return "T = the crest gain / (|q| V0)"; }

// T(beta) beside T, where it is given.
std::string constant_velocity_text(const DriveFigures& figures) {
  // Returns an empty text, and otherwise brings its own separator, so drive_line can append the
  // result without a test.
  if (!figures.constant_velocity_t) return "";
  return "; T(beta) = " + format_number("%.6f", *figures.constant_velocity_t);
}

// What T and T(beta) are, and the beta of the drive's particle.
std::string transit_time_line(const DrivingFigures& figures) {
  // Explains the figures of the drive's first stretch, figures.drive.half, so the beta named here
  // is that of the particle which drives the map, not of the extra v = c figures.
  std::string line = tracked_t_definition() + ", the crest tracked at |EMAX|; T(beta) = |the "
                     "integral of Ez(s) e^{i w s/(beta c)} ds| / V0, the transit-time factor of a "
                     "constant speed, ";
  // T(beta) divides by beta in its exponent, so a particle that starts with beta = 0 has no such
  // factor. The line then ends with the reason instead of a beta.
  if (!figures.drive.half.constant_velocity_t) {
    return line + "left out: the particle enters from rest";
  }
  // The comparison with 1.0 is exact. A beta of 0.9999999 takes the other branch and is rounded by
  // %.6g to "1", so the text reads "at the entry's beta = 1"; the added "(v = c: beta = 1)" tells
  // the reader which beta the separate v = c lines use.
  line += figures.drive.half.beta == 1.0
              ? "at beta = 1 (v = c)"
              : "at the entry's beta = " + format_number("%.6g", figures.drive.half.beta) +
                    (figures.speed_of_light ? " (v = c: beta = 1)" : "");
  return line;
}

}  // namespace

// Length, V0 and E0 follow from the field alone and are printed for any stretch. The crest and the
// amplitude come from tracking, which needs a frequency, so they are added only when a crest
// result is present.
std::string drive_line(const std::string& name, const DriveFigures& figures, double wanted,
                       const std::string& stretch) {
  std::string line = std::string(name) + " (" + stretch + "): length " + format_number("%.7g", figures.length_cm) +
                     " cm, V0 = " + format_number("%.7g", figures.v0_mv) + " MV, E0 = " +
                     format_number("%.7g", figures.e0_mv_per_m) + " MV/m";
  if (figures.crest) {
    line += "; at |EMAX|: " + crest_text(*figures.crest) + constant_velocity_text(figures);
    line += "; " + amplitude_text(figures.amplitude, wanted);
  }
  return line;
}

namespace {

// Takes the first list by value, so a temporary result is extended and handed back without copying
// its strings. section_lines uses it to set the map-end lines directly behind the energy gain
// lines.
std::vector<std::string> with_lines(std::vector<std::string> lines,
                                    const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

// A section with findings lists them and says nothing of unverified lengths, even when unverified
// is true; verdict_line is the place that reports both together. Two findings a and b give
// "verdict: a; b".
std::string section_verdict(const Report& report, Section section, bool unverified) {
  const std::vector<std::string> found = finding_texts(report, section);
  if (!found.empty()) {
    std::string text = "verdict: ";
    for (std::size_t n = 0; n < found.size(); ++n) text += (n ? "; " : "") + found[n];
    return text;
  }
  // The section still counts as consistent when lengths were not verified: the remark qualifies
  // the verdict and does not turn it into a finding.
  return unverified ? "verdict: consistent, " + not_verified_text(lengths_unverified())
                    : "verdict: consistent";
}

// The particle of the convention line: "2.5 MeV protons (charge +e) entering at s = 0",
// "electrons at v = c (charge -e)", "v = c, charge +e".
std::string convention_particle_text(const std::optional<Particle>& particle) {
  // Without a particle the convention falls back to v = c with charge +e. The charge has to be
  // named even then, because the crest phase of a negative charge lies half a period away from
  // that of a positive one.
  if (!particle) return "v = c, charge +e";
  const std::string charge = " (charge " + charge_text(particle->kind.charge) + ")";
  // A particle at light speed has no entry energy that changes along the map, so the words on
  // entering at s = 0 are left out for it.
  return particle_text(*particle) + charge +
         (particle->at_light_speed() ? "" : " entering at s = 0");
}

}  // namespace

// The result depends on both end planes of this map as well as on z_cm, so the same table z can
// give a different s for another map. Callers pass the table's z, not s.
std::string place_in_s(const Report& report, double z_cm) {
  return place_text(s_of_table_z(report.first_plane_z_cm, report.last_plane_z_cm, z_cm), z_cm,
                    5);
}

// The E and H differences each carry their own component, values and place, since the two maxima
// need not fall on the same point. The threshold is printed even when nothing was compared, so the
// section keeps its shape.
std::vector<std::string> faithfulness_lines(const Report& report, const FaithfulnessFigures& figures,
                                            double limit) {
  const LargestDifference& e = figures.e;
  const LargestDifference& b = figures.b;
  std::vector<std::string> lines = {"points within XAPER: " + std::to_string(figures.points)};
  // With no points there is no largest difference and no place to quote, so e and b are left
  // unread.
  if (figures.points == 0) {
    // An offset of more than XAPER moves every point of the mesh beyond it.
    lines.push_back("no point of the map lies within XAPER of the table's axis: nothing compared");
  } else {
    lines.push_back("largest |E difference|: " + format_number("%.3g", e.largest) + " of EMAX (" + e.component +
                    " " + format_number("%.7g", e.map) + " against " + format_number("%.7g", e.table) + "), at " +
                    at(report, e.at));
    // H is measured against the largest |H| and not against EMAX, because the two fields have
    // different units. That reference value is printed too, so the fraction can be turned back
    // into a field.
    lines.push_back("largest |H difference|: " + format_number("%.3g", b.largest) + " of the largest |H| (" +
                    format_number("%.6g", figures.largest_b) + " (A/m)/(MV/m)) (" + b.component +
                    ", which holds H), at " + at(report, b.at));
  }
  lines.push_back("threshold: " + format_number("%g", limit));
  // Says nothing when no other settings were tried. When they were, an empty matches is a result
  // of its own: no other combination of side and offset explains the map.
  if (figures.other_settings_tried) {
    lines.push_back(figures.matches
                        ? "the map matches side " + std::to_string(figures.matches->side) +
                              ", offset " + format_number("%g", figures.matches->offset_cm) + " cm"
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
  // The largest difference and its place exist only when a point was compared. The count above and
  // the threshold below are printed either way.
  if (figures.points > 0) {
    lines.push_back("largest difference: " + format_number("%.3g", figures.largest) +
                    " (of |EMAX| for E, of the largest |H| for H), " + figures.component +
                    " at r = " + format_number("%.4g", figures.r_cm) + " cm, " +
                    place_in_s(report, figures.z_cm));
    lines.push_back("root mean square: " + format_number("%.3g", figures.rms));
  }
  // The root mean square is what the threshold applies to; the largest difference above it is
  // information. A single bad point can therefore exceed the limit while the section stays
  // consistent.
  lines.push_back("threshold: " + format_number("%g", limit) + " (root mean square)");
  // The conversion warns when the table has fewer nodes across (or along) than half the
  // map's points: the map then reads the table between its nodes, which loses nothing by
  // itself. What matters is whether the table resolves its field, which this section
  // measures.
  for (const std::string& direction : coarse_warnings) {
    // Written as "not within the limit" instead of "above the limit" so that a NaN counts as
    // mattering: comparisons with NaN are false. With a limit of 0.01, an rms of 0.004 does not
    // matter, while 0.02 and NaN both do.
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

// V0 needs no frequency and is compared first, for map and table on the same line of the mesh. The
// tracked comparison follows only when a frequency is known, and the thresholds close the section
// in both cases.
std::vector<std::string> energy_gain_lines(const EnergyGainFigures& figures, const Thresholds& limits) {
  std::vector<std::string> lines = {"line nearest the axis: row " + std::to_string(figures.row) +
                                    ", column " + std::to_string(figures.column) + " (r = " +
                                    format_number("%.3g", figures.r_cm) + " cm)"};
  lines.push_back(v0_definition_line());
  lines.push_back("map: V0 = " + format_number("%.7g", figures.map.v0_mv) + " MV");
  lines.push_back("table: V0 = " + format_number("%.7g", figures.table.v0_mv) + " MV");
  lines.push_back("V0 difference (map - table) / table: " + format_number("%.3g", figures.v0_difference));
  const AxisGain& tracking = figures.tracking;
  if (tracking.frequency.mhz) {
    // The amplitude and the frequency's origin are stated before any gain, because the gains and
    // phases below hold only for that amplitude, frequency and choice of zero for s and t.
    lines.push_back("tracked at amplitude |EMAX| = " + format_number("%.7g", tracking.amplitude) + " MV/m, " +
                    format_number("%.7g", *tracking.frequency.mhz) + " MHz (" + tracking.frequency.from +
                    "), in E = A m(s) cos(w t + phi), s and t = 0 at the map's first plane; " +
                    tracked_t_definition() + ":");
    // Shared by the v = c particle and the chosen particle, so both are reported in the same form.
    // It appends to the enclosing list by reference and must be called in the order the lines are
    // to appear.
    const auto pair_lines = [&lines](const std::string& who, const TrackedPair& pair) {
      // A particle from rest that cannot start on the map's line: one line, for both.
      if (pair.map.cannot_start && pair.table.cannot_start) {
        lines.push_back(who + ": " + no_figure_text(pair.map.why) +
                        " (the map's first plane, and the table)");
        return;
      }
      lines.push_back(who + ": map: " + crest_text(pair.map));
      lines.push_back(who + ": table: " + crest_text(pair.table));
      // A difference means something only when both sides gain; otherwise the two crest lines
      // above already say which side failed and why.
      if (pair.map.gains && pair.table.gains) {
        // The gain difference is given on two scales, and the one of |q| V0 is the scale of the
        // threshold printed below. Since the gain is T |q| V0, a difference of 0.01 of |q| V0 at T
        // = 0.5 is about 0.02 of the table's gain. The relative figure therefore grows large where
        // T is small.
        lines.push_back(who + ": gain difference (map - table) " + format_number("%.3g", pair.gain_difference) +
                        " of the table's gain, " + format_number("%.3g", pair.gain_difference_of_v0) +
                        " of |q| V0; crest phase difference " +
                        format_number("%.3g", pair.crest_phase_difference_deg) + " deg");
      }
    };
    if (tracking.speed_of_light) pair_lines(speed_of_light_name(tracking.speed_of_light_charge), *tracking.speed_of_light);
    // The particle's line needs both its tracking result and the particle itself, whose text names
    // the line. It is independent of the v = c line: either, both or neither can appear.
    if (tracking.tracked && tracking.particle) pair_lines(particle_text(*tracking.particle), *tracking.tracked);
  } else {
    lines.push_back("no frequency (give --frequency; the table's fields imply none from 1 MHz to "
                    "100 GHz): no tracking");
  }
  lines.push_back("thresholds: " + format_number("%g", limits.voltage) + " (V0, relative), " +
                  format_number("%g", limits.gain) + " of |q| V0 (the gain), " + format_number("%g", limits.crest_phase_deg) +
                  " deg (the crest phase, where T is " + format_number("%g", limits.crest_phase_from_t) +
                  " or more)");
  return lines;
}

// The same two end fields are printed for any table, but only half a cell has an end that can be
// judged, so the closing words depend on the shape.
std::vector<std::string> map_ends_lines(const Report& report, const Thresholds& limits) {
  const MapEndFields& ends = report.energy_gain.ends;
  std::string line = "on the axis at the map's ends: |Ez| " + format_number("%.3g", ends.first_plane) +
                     " of |EMAX| at its first plane (" + place_in_s(report, ends.first_z_cm) +
                     "), " + format_number("%.3g", ends.last_plane) + " at its last (" +
                     place_in_s(report, ends.last_z_cm) + ")";
  if (report.shape.half_cell()) {
    // Two halves join at the mirror plane, the side 1 map first and the side -1 map behind it. The
    // side 1 map thus ends on the mirror plane and its far end is its first plane; the side -1 map
    // starts there and its far end is its last.
    const bool last_is_far = report.side == -1;
    line +=
        "; the end away from the mirror plane, the " + std::string(last_is_far ? "last" : "first") +
        " plane, is where the table stops, judged there: threshold " + format_number("%g", limits.cut_field) +
        " of |EMAX|; the cell the two maps make ends so at both "
        "its outer ends";
  } else {
    line +=
        ": said, not judged (the table is not one half of a cell: a whole structure, a wall "
        "or a cathode may end in field)";
  }
  return {line};
}

std::vector<std::string> table_physics_lines(const Report& report, const TablePhysicsFigures& figures,
                                             double limit,
                                             const std::string& frequency_source) {
  std::vector<std::string> lines = {"Ampere's law (curl H = eps0 w E) over " +
                                    std::to_string(figures.nodes) + " interior nodes: " +
                                    format_number("%.6g", figures.ampere_mhz) + " MHz"};
  // Refused frequencies are listed before the comparison, so the reader learns why a number was
  // not used before seeing what the table was judged against.
  for (const RefusedFrequency& refused : report.refused_frequencies) {
    lines.push_back(refused_frequency_text(refused) +
                    " (a frequency is above 0 and finite, as "
                    "--frequency takes it)");
  }
  if (figures.stated_mhz) {
    // Only the exact source from_given is called "given"; any other source is described as stated
    // by the table.
    const std::string source = frequency_source == from_given ? "given" : "stated by the table";
    // The difference is printed with its sign, plus included, so it shows which way the two
    // frequencies disagree.
    lines.push_back(source + ": " + format_number("%.6g", *figures.stated_mhz) + " MHz, difference " +
                    format_number("%+.3g", figures.difference));
    // The relative threshold belongs to a comparison with a stated frequency. Without one, the
    // wide plausible range in the other branch is the only yardstick, and this line is not
    // printed.
    lines.push_back("threshold: " + format_number("%g", limit) + " (relative)");
  } else {
    // The upper bound is held in MHz like the lower one and divided by 1e3 for display: 100000
    // would print as 100 GHz.
    lines.push_back("no stated frequency (give --frequency): judged only against " +
                    format_number("%g", plausible_low_mhz) + " MHz to " + format_number("%g", plausible_high_mhz / 1e3) +
                    " GHz, which a wrong unit of length does not leave");
  }
  if (!figures.suspected_unit.empty()) {
    lines.push_back("suspected fault: " + suspected_faults_text(figures.suspected_unit));
  }
  if (figures.divergence) {
    const TableDivergence& d = *figures.divergence;
    lines.push_back("|div E| x spacing / largest |E| over " + std::to_string(d.nodes) +
                    " nodes off metal walls: largest " + format_number("%.3g", d.largest) + " at r = " +
                    format_number("%.4g", d.r_cm) + " cm, " + place_in_s(report, d.z_cm) + "; rms " +
                    format_number("%.3g", d.rms) + " (" + not_judged_divergence + ")");
  }
  return lines;
}

std::vector<std::string> map_physics_lines(const Report& report, const MapPhysicsFigures& figures,
                                           double limit, std::optional<double> table_mhz) {
  // A table frequency of zero is treated like a missing one, because the next line divides by it.
  const bool reference = table_mhz && *table_mhz != 0.0;
  // The relative difference from the table: a map at 1313 MHz against a table at 1300 MHz gives
  // 1313 / 1300 - 1 = 0.01, printed as +0.01. Without a reference the value is NaN, and the text
  // chosen below leaves it out.
  const double ratio = reference ? figures.ampere_mhz / *table_mhz - 1 : NAN;
  const MapDivergence& d = figures.divergence;
  const std::string over = "Ampere's law (curl H = eps0 w E) over " + std::to_string(figures.points) +
                           " interior points (" + std::to_string(figures.left_out) +
                           " left out: not interpolated or on the border)";
  // Returns before the frequency and the divergence are read, since with no interior point neither
  // has anything behind it. The number left out is still shown and explains the empty result.
  if (figures.points == 0) {
    return {over + ": no point to take it at, nothing to judge"};
  }
  return {
      over + ": " + format_number("%.6g", figures.ampere_mhz) + " MHz",
      reference ? "against the table's " + format_number("%.6g", *table_mhz) + " MHz: difference " +
                      format_number("%+.3g", ratio)
                : "no frequency of the table to judge it against",
      "threshold: " + format_number("%g", limit) + " (relative)",
      "|div E| x spacing / largest |E| over " + std::to_string(d.points) +
          " points off metal walls: largest " + format_number("%.3g", d.largest) + " at " + at(report, d.at) +
          "; rms " + format_number("%.3g", d.rms) + " (" + not_judged_divergence + ")",
  };
}

// Reports two sets of nodes: those in the beam region, whose root mean square is held against the
// limit, and all those within XAPER, which are only shown. The closing threshold line repeats
// which of the two it applies to.
std::vector<std::string> tracker_view_lines(const Report& report, double limit) {
  const TrackerViewFigures& figures = report.tracker_view;
  // Words a largest difference the same way for the beam region and for everything within XAPER,
  // with the azimuth, because one node is looked at from several directions.
  const auto largest_text = [&report](const TrackerLargest& largest) {
    const std::string where =
        largest.last_plane ? ", on the table's z max, where the map holds node values along r" : "";
    return format_number("%.3g", largest.largest) + " of EMAX, " + largest.component + " at r = " +
           format_number("%.4g", largest.r_cm) + " cm, " + place_in_s(report, largest.z_cm) + ", azimuth " +
           format_number("%g", largest.azimuth_deg) + " deg" + where + " (map " + format_number("%.4g", largest.map) +
           ", table " + format_number("%.4g", largest.table) + ")";
  };
  std::vector<std::string> lines;
  lines.push_back(figures.beam_below_radius
                      ? "beam region: r below the bore, " + format_number("%.4g", figures.beam_radius_cm) +
                            " cm, whose radial line meets the metal (or give --beam-radius)"
                      : "beam region: r up to " + format_number("%.4g", figures.beam_radius_cm) + " cm (" +
                            (report.shape.bore_from_metal ? "XAPER, inside the bore"
                                                          : "no bore: XAPER") +
                            ", or --beam-radius)");
  // An empty beam region is explained instead of being shown as a root mean square of nothing. The
  // figures over the wider XAPER region still follow.
  if (figures.beam_nodes == 0) {
    lines.push_back("no node that carries field lies in the beam region (the axis runs through "
                    "metal and nothing is open around it): nothing to judge");
  } else {
    lines.push_back("in the beam region: " + std::to_string(figures.beam_nodes) +
                    " nodes with field, each from " + std::to_string(figures.azimuths) +
                    " azimuths; root mean square " + format_number("%.3g", figures.rms_beam) +
                    " of EMAX (H as Z0 H)");
    if (figures.largest_beam) {
      lines.push_back("largest difference in the beam region: " + largest_text(*figures.largest_beam));
    }
  }
  std::string compared = "over every node within XAPER (shown, not judged: near metal it "
                         "mostly counts the nodes there): " + std::to_string(figures.nodes) +
                         " nodes, " + std::to_string(figures.without_field) +
                         " without field left out";
  // Counts node and azimuth pairs, not nodes, so it can exceed the node count. It is mentioned
  // only when it is not zero.
  if (figures.outside) {
    compared += ", " + std::to_string(figures.outside) +
                " places (node and azimuth) beyond the rows, which the offset moves";
  }
  lines.push_back(compared + "; root mean square " + format_number("%.3g", figures.rms));
  if (figures.largest) lines.push_back("largest difference within XAPER: " + largest_text(*figures.largest));
  if (figures.axis) {
    const TrackerAxis& axis = *figures.axis;
    lines.push_back("on the axis: largest Ez difference " + format_number("%.3g", axis.largest) +
                    " of EMAX at " + place_in_s(report, axis.z_cm) + " (map " + format_number("%.4g", axis.map) +
                    ", table " + format_number("%.4g", axis.table) + ")");
  }
  lines.push_back("threshold: " + format_number("%g", limit) + " (root mean square in the beam region)");
  return lines;
}

// Half a cell uses the title from the section table. The other title is written out here with its
// number, so renumbering the sections means changing this text as well.
std::string driving_title(const Report& report) {
  if (report.shape.half_cell()) return section_row(Section::driving).title;
  return "7. how to drive the map: the amplitude and crest phase for a wanted energy gain, of "
         "the map (the whole structure)";
}

// Returns no lines for half a cell, so driving_lines can append the result without testing the
// shape again.
std::vector<std::string> whole_structure_lines(const Report& report) {
  if (report.shape.half_cell()) return {};
  std::vector<std::string> lines = {
      "the map is a structure of its own: these are the figures of this standing-wave field "
      "alone"};
  if (report.shape.whole_cell_kind != WholeCellKind::none) {
    lines.push_back(
        "a whole cell: where the table is one period of a travelling-wave structure, "
        "its tracker input needs both standing-wave solutions (the two that make the "
        "travelling wave), not this one alone");
  }
  return lines;
}

std::vector<std::string> driving_lines(const Report& report) {
  const DrivingFigures& figures = report.driving;
  const std::string& unit = figures.e_unit;
  const double emax = figures.emax;
  // The map is the field divided by the signed EMAX, while the amplitude is positive. With EMAX =
  // -25, a field value of 10 is stored as -0.4, and amplitude 25 gives back -10. A phase shift of
  // 180 degrees turns that into +10, which is why the crest phase absorbs the sign.
  std::vector<std::string> lines = {
      "EMAX = " + format_number("%.7g", emax) + " " + unit +
          ": the map holds the fields divided by EMAX with its sign, so amplitude " +
          format_number("%.7g", std::fabs(emax)) + " " + unit + " gives the solver's own field" +
          (emax < 0 ? " reversed, which the phase takes up (amplitudes here are positive, each "
                      "with its crest phase)"
                    : ""),
  };
  if (figures.frequency_mhz) {
    lines.push_back("convention: the tracker's field E(s, t) = A m(s) cos(w t + phi), A > 0, m the "
                    "map's on-axis EZ read linearly between its planes, s and t = 0 at the first "
                    "plane; " + format_number("%.7g", *figures.frequency_mhz) + " MHz (" + figures.frequency_from +
                    "); " + convention_particle_text(figures.particle));
  } else {
    lines.push_back("no frequency (give --frequency MHZ; the table's fields imply none from 1 MHz "
                    "to 100 GHz): lengths and V0 only");
  }
  const double wanted = figures.wanted_gain_mev;
  // The absolute value keeps the length positive when the table's z falls from the map's first
  // plane to its last; s itself runs from 0 upwards in either case.
  const double length = std::fabs(report.last_plane_z_cm - report.first_plane_z_cm);
  const std::string half_stretch = "the map, s from 0 to " + format_number("%.6g", length) + " cm";
  // The cell is two maps end to end, so its stretch is twice the map's: a map of 5 cm gives s from
  // 0 to 10 cm. Time zero stays at the first map's first plane, which fixes the phase for both
  // maps.
  const std::string cell_stretch = "the side 1 map, then the side -1 map, s from 0 to " +
                                   format_number("%.6g", 2 * length) + " cm, t = 0 at the side 1 map's first plane";
  // A table that is not one half of a cell is a structure of its own: its row is the map's,
  // never a half's.
  const bool half_cell = report.shape.half_cell();
  const char* map_row = half_cell ? "half" : "map";
  lines.push_back(drive_line(
      map_row, figures.drive.half, wanted,
      half_cell ? half_stretch : "the structure, s from 0 to " + format_number("%.6g", length) + " cm"));
  // The cell's figures are optional. Where they are absent, the reason is printed in their place,
  // so the reader does not take the map's line for the whole cell.
  if (figures.drive.cell) {
    lines.push_back(drive_line("cell", *figures.drive.cell, wanted, cell_stretch));
    const TrackingFrequency frequency{figures.frequency_mhz, figures.frequency_from};
    for (const std::string& line :
         cell_elements_lines("cell", *figures.drive.cell, frequency, figures.particle, wanted, true)) {
      lines.push_back(line);
    }
  } else {
    lines.push_back("cell: left out: " + cell_reason_text(report.shape, report.first_plane_z_cm,
                                                          report.last_plane_z_cm));
  }
  // The v = c lines are a second set beside the drive's own particle. Their stretches are named
  // briefly because the lines above have already given the lengths.
  if (figures.speed_of_light) {
    const std::string v_c = speed_of_light_name(charge_of(figures.particle));
    lines.push_back(drive_line(v_c + (half_cell ? ", half" : ", map"), figures.speed_of_light->half,
                               wanted, "the map"));
    if (figures.speed_of_light->cell) {
      lines.push_back(drive_line(v_c + ", cell", *figures.speed_of_light->cell, wanted, "the cell"));
      const TrackingFrequency frequency{figures.frequency_mhz, figures.frequency_from};
      // Keeps the particle's kind and changes only its speed, so the charge in these lines stays
      // that of the driving particle. An absent particle stays absent.
      const std::optional<Particle> at_light =
          figures.particle ? std::optional(at_light_speed(figures.particle->kind)) : std::nullopt;
      // The last argument is true in the call for the drive's own cell; here it is true only when
      // that cell is missing or has no elements.
      for (const std::string& line :
           cell_elements_lines(v_c + ", cell", *figures.speed_of_light->cell, frequency, at_light, wanted,
                               !figures.drive.cell || !figures.drive.cell->elements)) {
        lines.push_back(line);
      }
    }
  }
  // T is a tracked gain over |q| V0, so its definition is printed only when a frequency allowed
  // tracking.
  if (figures.frequency_mhz) lines.push_back(transit_time_line(figures));
  for (const std::string& line : whole_structure_lines(report)) lines.push_back(line);
  // Empty when V0 is zero, as no amplitude can then be scaled from it; the other branch says so.
  if (figures.amplitude_per_v0) {
    // The average depends on the length it is taken over, so the text says which. With V0 = 2 MV,
    // a field part of 10 cm gives E0 = 20 MV/m, while the average over a full 20 cm would be 10
    // MV/m.
    const std::string over =
        figures.field_part
            ? "E0 is the average |Ez| over the part of the axis that carries field, s from " +
                  format_number("%.6g", figures.field_part->from_s_cm) + " to " +
                  format_number("%.6g", figures.field_part->to_s_cm) +
                  " cm, V0 / its length, V0 the integral of |Ez| ds over the map"
            : "E0 is the average |Ez| over the length, V0 / length, V0 the integral of |Ez| ds "
              "over it";
    // The field scales linearly with the amplitude, so one factor serves any wanted value: a
    // factor of 12 and a wanted V0 of 3 MV give an amplitude of 36. A missing E0 factor goes to
    // the formatter as NaN instead of stopping the report.
    lines.push_back(over +
                    "; the amplitude for a wanted "
                    "V0 of the map is " +
                    format_number("%.6g", *figures.amplitude_per_v0) + " x V0 (" + unit +
                    " per MV), for a wanted E0 " +
                    format_number("%.6g", figures.amplitude_per_e0.value_or(NAN)) + " x E0");
  } else {
    lines.push_back("no field on the line nearest the axis: V0 is 0, no amplitude follows from it");
  }
  // XAPER has nine significant digits here and seven in the heading: 3.14159265 keeps all its
  // digits here and reads 3.141593 there.
  lines.push_back("CCELL: XAPER = " + format_number("%.9g", figures.xaper_cm) + " cm, YAPER = " +
                  format_number("%.9g", figures.yaper_cm) + " cm, SYM = " + std::to_string(figures.sym));
  return lines;
}

std::vector<std::string> finding_texts(const Report& report) {
  std::vector<std::string> texts;
  for (const Finding& finding : report.findings) texts.push_back(finding_text(finding, report));
  return texts;
}

std::vector<std::string> finding_texts(const Report& report, Section section) {
  std::vector<std::string> texts;
  for (const Finding& finding : report.findings_of(section)) {
    texts.push_back(finding_text(finding, report));
  }
  return texts;
}

// Gathers the findings of all sections in the report's order. Unlike section_verdict, it also
// names what was not verified when there are findings.
std::string verdict_line(const Report& report) {
  std::vector<std::string> found = finding_texts(report);
  const std::string unverified = not_verified_text(report.not_verified);
  if (report.finding_count() > 0) {
    // The unverified remark joins the list as its last entry, so the loop below places the
    // separators: a finding a and a remark b give "verdict: ", the report's verdict, then ": a;
    // b".
    if (!unverified.empty()) found.push_back(unverified);
    std::string text = "verdict: " + report.verdict + ": ";
    for (std::size_t n = 0; n < found.size(); ++n) text += (n ? "; " : "") + found[n];
    return text;
  }
  return unverified.empty() ? "verdict: consistent" : "verdict: consistent, " + unverified;
}

namespace {

// The body of a section's report, without its indent.
std::vector<std::string> section_lines(const Report& report, Section section) {
  const Thresholds& limits = thresholds;
  switch (section) {
    case Section::faithfulness:
      return faithfulness_lines(report, report.faithfulness, limits.faithfulness);
    case Section::resolution:
      return resolution_lines(report, report.resolution, limits.resolution,
                              report.coarse_warnings);
    case Section::energy_gain:
      return with_lines(energy_gain_lines(report.energy_gain, limits),
                        map_ends_lines(report, limits));
    case Section::table_physics:
      return table_physics_lines(report, report.table_physics, limits.table_frequency,
                                 report.frequency_source);
    case Section::map_physics: {
      const TablePhysicsFigures& own = report.table_physics;
      // The map is compared with the frequency measured in the table by the same law, and with the
      // stated one only if that measurement is not finite. With a table measured at 1310 MHz but
      // stated as 1300, a map at 1311 differs by 0.000763, so the table's own error is not charged
      // to the map.
      const std::optional<double> table_mhz =
          std::isfinite(own.ampere_mhz) ? std::optional(own.ampere_mhz) : own.stated_mhz;
      return map_physics_lines(report, report.map_physics, limits.map_frequency, table_mhz);
    }
    case Section::tracker_view:
      return tracker_view_lines(report, limits.tracker_view);
    case Section::driving:
      return driving_lines(report);
    case Section::transverse:
      return transverse_lines(report);
    case Section::record:
    case Section::pair:  // of two maps: after both maps' reports (cell_lines.h)
      break;
  }
  return {};
}

}  // namespace

// The order is fixed: settings if any, heading, record, shape, sections, verdict. Callers that
// show only the outcome can use verdict_line, which also gives the last line here.
std::vector<std::string> report_lines(const Report& report) {
  const std::string settings_line = describe(report.settings);
  const std::string& map_name = report.map_name;
  const std::string& table_name = report.table_name;
  const TableSummary& table = report.table;
  std::vector<std::string> lines;
  if (!settings_line.empty()) lines.push_back(settings_line);
  lines.push_back("map " + map_name + ", table " + table_name + " (" + table.kind + ", " +
                  std::to_string(table.nodes_r) + " x " + std::to_string(table.nodes_z) +
                  " nodes in r x z, DR " + format_number("%.5g", table.dr_cm) + " cm, DZ " +
                  format_number("%.5g", table.dz_cm) + " cm), side " + std::to_string(report.side) +
                  ", offset " + format_number("%g", report.offset_cm) + " cm");
  lines.push_back("EMAX " + format_number("%.7g", table.emax_mv_per_m) + " MV/m, XAPER " +
                  format_number("%.7g", report.xaper_cm) + " cm");
  if (!report.record) {
    lines.push_back("record: none beside the map (a map of an older cavmap, or renamed)");
  } else {
    const RecordIdentity& record = *report.record;
    // table_matches has three states: empty, true and false. Emptiness has to be tested first,
    // because the second test reads the value.
    const std::string state =
        !record.table_matches ? "the record holds no SHA-256 of the table: not compared"
        : *record.table_matches ? "the table's SHA-256 is the record's"
                                : "the table's SHA-256 is NOT the record's";
    lines.push_back("record: " + record.file + " (" + record.program + "): " + state);
  }
  for (const std::string& line : report.shape_lines) lines.push_back(line);
  // The sections in the table's order, each judged one with its own verdict line; the
  // record's findings were its line above.
  for (const SectionRow& row : section_table) {
    // Skips the record, which has no body in section_lines, and rows that do not belong to a
    // single map.
    if (row.section == Section::record || !row.of_each_map) continue;
    lines.push_back("");
    lines.push_back(row.section == Section::driving ? driving_title(report) : row.title);
    for (const std::string& line : section_lines(report, row.section)) lines.push_back("  " + line);
    if (row.judged) {
      // Only the table physics section can carry the remark on unverified lengths; other sections
      // pass false even when the report has that flag set.
      lines.push_back("  " + section_verdict(report, row.section,
                                             row.section == Section::table_physics &&
                                                 report.lengths_not_verified));
    }
  }
  lines.push_back("");
  lines.push_back(verdict_line(report));
  return lines;
}

}  // namespace cavmap
