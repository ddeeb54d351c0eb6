/*
 * Words the cell of two maps, and the entry phase of each of its elements, as text lines and as
 * JSON. elements_line() renders one set of tracked elements; cell_elements_lines() puts up to two
 * such lines after the conventions, and pair_lines() calls it for the particle and again for v =
 * c. pair_text() titles and indents what pair_lines() returns, and pair_json() puts the same
 * figures and findings into objects. The tracking and the judging are done before: an empty
 * optional becomes a left-out line or a reason in the text, and a null or a left-out key in the
 * JSON.
 */
#include "check/report/cell_lines.h"

#include <cmath>
#include <cstdint>

#include "check/numerics/physical_constants.h"
#include "check/numerics/text_format.h"
#include "check/report/reasons.h"
#include "check/report/report_text.h"
#include "check/report/section_table.h"

namespace cavmap {
namespace {


// 29.9792458 cm/ns, so that a length in cm divided by it is a time in ns.
constexpr double speed_of_light_cm_per_ns = speed_of_light_cm_per_s * 1e-9;

}  // namespace

std::string elements_convention_line(double join_s_cm, double frequency_mhz) {
  // At v = c the arrival is L / c whatever the field: phi2 - phi1 = w L / c.
  const double light_turn_deg = 360.0 * frequency_mhz * 1e-3 * join_s_cm / speed_of_light_cm_per_ns;
  return "the elements' phases: phi1 is the cell's crest phase with t = 0 at the side 1 map's "
         "first plane, the phase of both elements where the tracker counts every phase from "
         "there; where it counts each element's phase from the moment the reference particle "
         "enters it, the side -1 map takes phi2 = phi1 + w t(L), t(L) the particle's arrival at "
         "the join (s = " +
         format_number("%.6g", join_s_cm) +
         " cm), in (-180, 180] deg; at v = c phi2 - "
         "phi1 = w L / c = " +
         format_number("%.3f", light_turn_deg) + " deg exactly";
}

// Gives one line, or an empty string without elements. Tracking that was not done and tracking
// that did not reach the join both end in the reason from no_figure_text(), but only the first
// says "not tracked", with the reason in brackets.
std::string elements_line(const std::string& who, const std::optional<CellElements>& elements,
                          const std::optional<Particle>& particle, const std::string& at) {
  if (!elements) return {};
  const std::string head = who + " elements " + at + ": ";
  if (!elements->tracked) return head + "not tracked (" + no_figure_text(elements->why) + ")";
  // The size is tested along with `reached` because the two entries are indexed below; fewer than
  // two would read past the end.
  if (!elements->reached || elements->elements.size() != 2) {
    return head + no_figure_text(elements->why);
  }
  const ElementEntry& first = elements->elements[0];
  const ElementEntry& second = elements->elements[1];
  std::string line = head + "phi1 = " + format_number("%.3f", first.phase_deg) +
                     " deg; t(L) = " + format_number("%.6g", second.enters_at_ns) + " ns, ";
  // Below v = c the line compares kinetic energies at the join and at entry. At v = c, or without
  // a particle, there is no entry energy to compare with, so the energy gained is printed instead,
  // with the charge it was gained by. A missing energy at the join prints as "nan" rather than
  // being dereferenced.
  if (particle && !particle->at_light_speed()) {
    line += format_number("%.7g", second.kinetic_mev_in.value_or(NAN)) + " MeV at the join (" +
            format_number("%.7g", *particle->kinetic_mev) + " MeV at entry)";
  } else {
    line += format_number("%.7g", second.gain_mev_in) + " MeV gained by the join (charge " +
            charge_text(charge_of(particle)) + ")";
  }
  return line + "; phi2 = " + format_number("%.3f", second.phase_deg) + " deg";
}

// The list stays empty unless there are both a frequency and elements at |EMAX|; elements for the
// wanted gain alone print nothing. `with_convention` lets a caller that prints two groups of lines
// state the conventions once.
std::vector<std::string> cell_elements_lines(const std::string& who, const DriveFigures& cell,
                                             const TrackingFrequency& frequency,
                                             const std::optional<Particle>& particle,
                                             double wanted_gain_mev, bool with_convention) {
  std::vector<std::string> lines;
  if (!frequency.mhz || !cell.elements) return lines;
  if (with_convention)
    lines.push_back(elements_convention_line(cell.elements->join_s_cm, *frequency.mhz));
  lines.push_back(elements_line(who, cell.elements, particle, "at |EMAX|"));
  if (cell.amplitude_elements) {
    lines.push_back(elements_line(who, cell.amplitude_elements, particle,
                                  "for " + format_number("%g", wanted_gain_mev) + " MeV (amplitude " +
                                      format_number("%.6g", cell.amplitude_elements->amplitude_mv_per_m) +
                                      " MV/m)"));
  }
  return lines;
}

// Builds the section top to bottom: which map is which element, the jump at the join, the tracked
// crests, the driving figures with the elements' phases, the thresholds and the verdict. The
// verdict is read off `findings` alone, so the caller must pass the findings judged from these
// same figures.
std::vector<std::string> pair_lines(const CellPairFigures& figures,
                                    const std::vector<Finding>& findings) {
  const Thresholds& limit = thresholds;
  std::vector<std::string> lines;
  lines.push_back(
      "element 1: " + figures.up_map + " (side 1); element 2: " + figures.down_map +
      " (side -1); they meet at the table's z min, s = " + format_number("%.6g", figures.join_s_cm) + " cm");
  const JoinJump& join = figures.join;
  // No points is told apart from no jump: with nothing compared, a largest jump of 0 would
  // otherwise read as agreement.
  if (join.points == 0) {
    lines.push_back("join: no point of the maps lies in the beam region (r up to " +
                    format_number("%.4g", join.beam_radius_cm) + " cm): nothing compared");
  } else if (join.largest == 0.0) {
    lines.push_back(
        "join: the side 1 map's last plane against the side -1 map's first, one plane "
        "of the table (EZ and H agree by construction, EX and EY differ by twice the "
        "table's Er there): no jump over the beam region (r up to " +
        format_number("%.4g", join.beam_radius_cm) + " cm, " + std::to_string(join.points) + " points)");
  } else {
    lines.push_back(
        "join: the side 1 map's last plane against the side -1 map's first, one plane "
        "of the table (EZ and H agree by construction, EX and EY differ by twice the "
        "table's Er there): largest jump over the beam region (r up to " +
        format_number("%.4g", join.beam_radius_cm) + " cm, " + std::to_string(join.points) + " points) " +
        format_number("%.3g", join.largest) + " of EMAX (H as Z0 H), " + join.component +
        " at x = " + format_number("%.4g", join.x_cm) + " cm, y = " + format_number("%.4g", join.y_cm) +
        " cm (side 1 map " + format_number("%.4g", join.up) + ", side -1 map " + format_number("%.4g", join.down) + ")");
  }
  if (figures.frequency.mhz) {
    lines.push_back(
        "tracked at amplitude |EMAX| through the two maps as placed (their on-axis EZ "
        "read linearly, one after the other, s from 0 to " +
        format_number("%.6g", 2 * figures.join_s_cm) +
        " cm, t = 0 at the side 1 map's first "
        "plane), against the table's cell (its nodes mirrored at z min), " +
        format_number("%.7g", *figures.frequency.mhz) + " MHz (" + figures.frequency.from + "):");
    // Both crests are printed whether or not they gain; the differences follow only when both
    // sides gain, since a crest that does not exist has no gain or phase to subtract.
    const auto tracked = [&lines](const std::string& who, const TrackedPair& pair) {
      lines.push_back(who + ": two maps: " + crest_text(pair.map));
      lines.push_back(who + ": table's cell: " + crest_text(pair.table));
      if (pair.map.gains && pair.table.gains) {
        lines.push_back(who + ": gain difference (maps - table) " +
                        format_number("%.3g", pair.gain_difference_of_v0) +
                        " of |q| V0; crest phase difference " +
                        format_number("%.3g", pair.crest_phase_difference_deg) + " deg");
      }
    };
    if (figures.speed_of_light) tracked(speed_of_light_name(charge_of(figures.particle)), *figures.speed_of_light);
    // The particle is tested as well as its figures because its name is taken from it on the next
    // line.
    if (figures.tracked && figures.particle) {
      tracked(particle_text(*figures.particle), *figures.tracked);
    }
  } else {
    lines.push_back("no frequency (give --frequency MHZ): no tracking, no phases");
  }
  const std::string who = figures.particle ? particle_text(*figures.particle) : "v = c";
  const std::string stretch =
      "the two maps as placed, s from 0 to " + format_number("%.6g", 2 * figures.join_s_cm) + " cm";
  // This line is printed with or without a frequency; the elements' lines after it then drop out
  // by themselves, as cell_elements_lines() returns none.
  lines.push_back(drive_line("cell", figures.drive, figures.wanted_gain_mev, stretch) + " (" + who +
                  ")");
  for (const std::string& line :
       cell_elements_lines("cell", figures.drive, figures.frequency, figures.particle,
                           figures.wanted_gain_mev, true)) {
    lines.push_back(line);
  }
  if (figures.speed_of_light_drive) {
    // The same kind of particle moved to v = c keeps its charge, so elements_line() prints the
    // gain of that charge instead of kinetic energies. Without a particle it stays empty.
    const std::optional<Particle> at_light =
        figures.particle ? std::optional(at_light_speed(figures.particle->kind)) : std::nullopt;
    // The conventions are asked for here only when the first drive had no elements and so printed
    // none; they thus appear at most once in the section.
    for (const std::string& line : cell_elements_lines(
             speed_of_light_name(charge_of(figures.particle)) + ", cell", *figures.speed_of_light_drive,
             figures.frequency, at_light, figures.wanted_gain_mev, !figures.drive.elements)) {
      lines.push_back(line);
    }
  }
  lines.push_back("thresholds: " + format_number("%g", limit.join_jump) + " of EMAX (the join), " +
                  format_number("%g", limit.gain) + " of |q| V0 (the gain), " + format_number("%g", limit.crest_phase_deg) +
                  " deg (the crest phase, where T is " + format_number("%g", limit.crest_phase_from_t) +
                  " or more); a finding here counts for both maps");
  std::string verdict = "verdict: ";
  if (findings.empty()) {
    verdict += "consistent";
  } else {
    for (std::size_t n = 0; n < findings.size(); ++n) {
      verdict += (n ? "; " : "") + pair_finding_text(findings[n]);
    }
  }
  lines.push_back(verdict);
  return lines;
}

std::string pair_text(const CellPairFigures& figures, const std::vector<Finding>& findings) {
  std::string text = std::string(section_row(Section::pair).title) + "\n";
  for (const std::string& line : pair_lines(figures, findings)) text += "  " + line + "\n";
  return text;
}

// Gives null, not an empty list, when the join was not reached, so a reader can tell a failure
// from a cell without elements. An entry of side 1 takes the `up` name and every other side the
// `down` name. The energy at entry is null where the element has none.
JsonValue elements_json(const CellElements& elements, const JsonValue& up, const JsonValue& down) {
  JsonValue list = JsonValue::array();
  if (!elements.reached) return JsonValue{};
  for (const ElementEntry& entry : elements.elements) {
    JsonValue item = JsonValue::object();
    item.add("map", entry.side == 1 ? up : down)
        .add("side", JsonValue::of(entry.side))
        .add("phase_deg", JsonValue::of(entry.phase_deg))
        .add("enters_at_ns", JsonValue::of(entry.enters_at_ns))
        .add("kinetic_mev_in", entry.kinetic_mev_in ? JsonValue::of(*entry.kinetic_mev_in) : JsonValue{})
        .add("gain_mev_in", JsonValue::of(entry.gain_mev_in));
    list.push(std::move(item));
  }
  return list;
}

// Both keys are always added, null where the cell has no such elements, so the object has the same
// shape in either case.
void add_elements_json(JsonValue& cell, const DriveFigures& figures, const JsonValue& up,
                       const JsonValue& down) {
  cell.add("elements", figures.elements ? elements_json(*figures.elements, up, down) : JsonValue{});
  cell.add("amplitude_elements",
           figures.amplitude_elements ? elements_json(*figures.amplitude_elements, up, down) : JsonValue{});
}

// The same object serves both maps' JSON apart from "with"; "up" and "down" keep their meaning
// whichever map it is attached to. Each part is filled completely before it is moved into `json`,
// as nothing may be added to it afterwards.
JsonValue pair_json(const CellPairFigures& figures, const std::vector<Finding>& findings,
                    const std::string& with) {
  const JsonValue up = JsonValue::of(figures.up_map);
  const JsonValue down = JsonValue::of(figures.down_map);
  JsonValue json = JsonValue::object();
  json.add("with", JsonValue::of(with));
  const JoinJump& jump = figures.join;
  JsonValue join = JsonValue::object();
  join.add("s_cm", JsonValue::of(figures.join_s_cm))
      .add("largest", JsonValue::of(jump.largest))
      .add("component", jump.component.empty() ? JsonValue{} : JsonValue::of(jump.component))
      .add("x_cm", JsonValue::of(jump.x_cm))
      .add("y_cm", JsonValue::of(jump.y_cm))
      .add("up", JsonValue::of(jump.up))
      .add("down", JsonValue::of(jump.down))
      .add("points", JsonValue::of(static_cast<std::int64_t>(jump.points)))
      .add("beam_radius_cm", JsonValue::of(jump.beam_radius_cm))
      .add("threshold", JsonValue::of(thresholds.join_jump));
  json.add("join", std::move(join));
  JsonValue tracking = JsonValue::object();
  // Shapes one tracked pair, the v = c one and the particle's alike. Each crest holds either its
  // figures or a "reason", never both, and "gains" tells which to expect.
  const auto pair_of = [](const TrackedPair& pair) {
    JsonValue item = JsonValue::object();
    const auto crest = [](const CrestFigures& c) {
      JsonValue object = JsonValue::object();
      object.add("gains", JsonValue::of(c.gains));
      // Written only when false: a crest object without this key was tracked.
      if (!c.tracked) object.add("tracked", JsonValue::of(false));
      if (c.gains) {
        object.add("crest_phase_deg", JsonValue::of(c.crest_phase_deg))
            .add("gain_mev", JsonValue::of(c.gain_mev))
            .add("t", JsonValue::of(c.transit_time_factor));
      } else {
        object.add("reason", JsonValue::of(no_figure_text(c.why)));
      }
      return object;
    };
    item.add("maps", crest(pair.map))
        .add("table", crest(pair.table))
        .add("gain_difference_of_v0", JsonValue::of(pair.gain_difference_of_v0))
        .add("crest_phase_difference_deg", JsonValue::of(pair.crest_phase_difference_deg));
    return item;
  };
  tracking.add("speed_of_light", figures.speed_of_light ? pair_of(*figures.speed_of_light) : JsonValue{})
      .add("particle", figures.tracked ? pair_of(*figures.tracked) : JsonValue{});
  json.add("tracking", std::move(tracking));
  json.add("elements",
           figures.drive.elements ? elements_json(*figures.drive.elements, up, down) : JsonValue{});
  json.add("amplitude_elements", figures.drive.amplitude_elements
                                     ? elements_json(*figures.drive.amplitude_elements, up, down)
                                     : JsonValue{});
  // Unlike the entries under "tracking", which are null when empty, this key is left out
  // altogether when there is no separate v = c drive. It holds elements, while the key of the same
  // name under "tracking" holds crests.
  if (figures.speed_of_light_drive) {
    JsonValue v_c = JsonValue::object();
    add_elements_json(v_c, *figures.speed_of_light_drive, up, down);
    json.add("speed_of_light", std::move(v_c));
  }
  JsonValue found = JsonValue::array();
  JsonValue codes = JsonValue::array();
  for (const Finding& finding : findings) {
    // Sentence and code are pushed in the same pass, which keeps the two lists parallel: entry n
    // of each is the same finding. A finding of one map must not be in the list, as
    // pair_finding_text() throws on it.
    found.push(JsonValue::of(pair_finding_text(finding)));
    codes.push(JsonValue::of(finding_row(finding.kind).code));
  }
  json.add("findings", std::move(found)).add("finding_codes", std::move(codes));
  return json;
}

}  // namespace cavmap
