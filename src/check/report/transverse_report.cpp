/*
 * Puts the radial kick figures that a report already holds into text lines, a JSON object and two
 * summary values; nothing is tracked or integrated here. The text and the JSON first describe the
 * set-up, then branch on computed(): without figures they give the reason from missing_text and
 * return, so the code after that branch may read the kicks freely. Kick lists run parallel to
 * transverse_deltas_deg, one entry per phase. Whether the differences count is asked of
 * transverse_judged, the same test judge uses, so the wording, the JSON flag and the findings
 * agree.
 */
#include "check/report/transverse_report.h"

#include <cmath>
#include <cstddef>

#include "check/numerics/text_format.h"
#include "check/report/reasons.h"
#include "check/report/section_table.h"
#include "check/report/verdict.h"

namespace cavmap {
namespace {

// Shared by the text and the JSON, so both give the same reason word for word. The switch has no
// default, which lets a compiler's switch warning point out an enumerator added later; none leaves
// the switch and gives an empty string.
std::string missing_text(TransverseMissing missing) {
  switch (missing) {
    case TransverseMissing::no_frequency:
      return "not computed: no frequency (give --frequency MHZ)";
    case TransverseMissing::no_crest:
      return "not computed: section 7 gives no crest to take the phases from";
    case TransverseMissing::not_tracked:
      return "not computed: the tracking needs more steps than its budget allows";
    case TransverseMissing::turns_back:
      return "not computed: the particle turns back in the map at one of the phases";
    case TransverseMissing::none:
      break;
  }
  return {};
}

// The total is formatted from its full value, not from the rounded parts, which matters when they
// nearly cancel: electric 1.234561 and magnetic -1.234449 print as 1.2346 and -1.2344, while the
// total prints as 0.000112 rather than 0.0002.
std::string parts_text(const KickParts& kick) {
  return format_number("%.5g", kick.total()) + " (electric " + format_number("%.5g", kick.electric) + ", magnetic " +
         format_number("%.5g", kick.magnetic) + ")";
}

JsonValue list(const OverPhases& values) {
  JsonValue json = JsonValue::array();
  for (const double value : values) json.push(JsonValue::of(value));
  return json;
}

// The callable picks which number of a kick goes out, so one loop serves the total and both parts.
// The order of the phases is kept, so entry i belongs to entry i of delta_deg.
template <typename Part>
JsonValue list_of(const KicksOverPhases& kicks, Part part) {
  JsonValue json = JsonValue::array();
  for (const KickParts& kick : kicks) json.push(JsonValue::of(part(kick)));
  return json;
}

// An index, not a search: it must move if the order of transverse_deltas_deg changes, or the
// summary would show another phase under the +90 heading. The "phases:" line below spells out the
// same order.
constexpr std::size_t plus_ninety = 2;  // delta = +90 deg in transverse_deltas_deg

}  // namespace

// The piece, the convention and the offsets are written before computed() is asked, so those
// fields must be filled in even when no kick was worked out.
std::vector<std::string> transverse_lines(const Report& report) {
  const TransverseKickFigures& figures = report.transverse;
  std::vector<std::string> lines;
  lines.push_back(figures.cell ? "piece: the cell (the side 1 map, then the side -1 map, the given "
                                 "map mirrored as the conversion mirrors it: planes reversed, EX "
                                 "and EY negated; t = 0 at the side 1 map's first plane)"
                               : "piece: the map (t = 0 at its first plane)");
  // Without speed_of_light the particle is dereferenced untested, so the report must then hold a
  // driving particle.
  const std::string who = figures.speed_of_light ? "v = c (charge " + charge_text(figures.charge) + ")"
                                        : particle_text(*report.driving.particle) + " (charge " +
                                              charge_text(figures.charge) + ")";
  // The word for the frequency's sign is the opposite of sigma's: sigma_h = -1 prints "positive",
  // +1 prints "negative".
  lines.push_back(
      "convention: E(t) = A E cos(w t + phi), B(t) = sigma mu0 A H sin(w t + phi), E and H the "
      "map's values, A = |EMAX| = " +
      format_number("%.7g", figures.amplitude) + " MV/m; sigma = " + std::to_string(figures.sigma_h) +
      " (the table's H satisfies curl H = eps0 w E with a " +
      (figures.sigma_h < 0 ? "positive" : "negative") +
      " frequency, section 4); the kick q c ∫ (E_x - v B_y) dt in MeV per cm of offset, positive "
      "away from the axis; " +
      who);
  // The fractions 0.25 and 0.5 are fixed words here, so they must follow any change to how
  // offsets_cm is filled, inner offset first. With a beam radius of 2 cm the line reads 0.5 cm and
  // 1 cm.
  lines.push_back(
      "line: x = " + format_number("%.4g", figures.offsets_cm[0]) + " cm and " +
      format_number("%.4g", figures.offsets_cm[1]) + " cm (0.25 and 0.5 of the beam radius " +
      format_number("%.4g", figures.beam_radius_cm) +
      " cm), y = 0, parallel to the axis, with the speed and time of the tracking along the axis");
  // The threshold is still stated, so a reader sees what would have been applied; the crest phase,
  // kicks and differences are not touched on this path.
  if (!figures.computed()) {
    lines.push_back(missing_text(figures.missing));
    lines.push_back("threshold: " + format_number("%g", thresholds.transverse) +
                    " (map against table, each part)");
    return lines;
  }
  lines.push_back("phases: delta = -90, 0, +90 deg from the piece's crest phase " +
                  format_number("%.3f", figures.crest_phase_deg) + " deg (section 7): phi = crest + delta");
  // One index serves the map, the table, the closed form and the focal lengths, so each needs an
  // entry for every delta. The + flag shows the sign: "-90", "+0", "+90".
  for (std::size_t p = 0; p < transverse_deltas_deg.size(); ++p) {
    std::string line = "delta " + format_number("%+.0f", transverse_deltas_deg[p]) + " deg: map " +
                       parts_text(figures.map[p]) + "; table " + parts_text(figures.table[p]) +
                       "; paraxial closed form " + format_number("%.5g", figures.paraxial[p]) + " MeV/cm";
    // Two levels of absence: without a momentum the line says nothing of a focal length, while
    // with one an empty entry is explained, since dividing by a kick near zero would give a huge,
    // meaningless length.
    if (figures.momentum_mev) {
      line += figures.focal_length_m[p]
                  ? "; focal length " + format_number("%.4g", *figures.focal_length_m[p]) + " m"
                  : "; no focal length (kick below " + format_number("%g", transverse_least_focusing) +
                        " of the largest)";
    }
    lines.push_back(line);
  }
  std::string outer = "at x = " + format_number("%.4g", figures.offsets_cm[1]) + " cm: map";
  for (std::size_t p = 0; p < transverse_deltas_deg.size(); ++p) {
    outer += (p ? ", " : " ") + format_number("%.5g", figures.map_outer[p].total());
  }
  // The spread only changes the wording. It tells whether the kick per cm is the same at both
  // offsets, as it is for a field linear in r, and no finding comes from it.
  outer += " MeV/cm; apart from the inner offset's by " + format_number("%.3g", figures.offset_spread) +
           " of its largest |kick|" +
           (figures.offsets_apart() ? ", more than " + format_number("%g", transverse_offset_spread) +
                                          ": the field is not linear in r there (shown, not judged)"
                                    : " (shown, not judged)");
  lines.push_back(outer);
  // Both differences are printed even when they do not count. Past the computed() test,
  // transverse_judged can only fail on the transit time factor, so the note needs to name no other
  // cause.
  lines.push_back("map against table: electric part " + format_number("%.3g", figures.electric_difference) +
                  ", magnetic part " + format_number("%.3g", figures.magnetic_difference) +
                  " of that part's largest |value| over the phases" +
                  (transverse_judged(figures)
                       ? ""
                       : " (not judged: the piece's T at its crest is " +
                             format_number("%.3g", figures.transit_time_factor) + ", below " +
                             format_number("%g", thresholds.transverse_from_t) +
                             ", where the crest is not well defined)"));
  lines.push_back(
      "the closed form holds for small offsets at constant speed and is shown, not judged; at v = "
      "c the two parts nearly cancel, and their sum is a small leftover it does not describe");
  // The kick is per cm, so the bare quotient is in cm while the lines above show metres: p c = 10
  // MeV with a kick of -0.5 MeV/cm gives 20 cm, shown as 0.2 m.
  if (figures.momentum_mev) {
    lines.push_back("focal length f = p c / (-kick) with p c = " +
                    format_number("%.6g", *figures.momentum_mev) + " MeV at entry: positive focuses");
  }
  lines.push_back(
      "threshold: " + format_number("%g", thresholds.transverse) +
      " (map against table, each part on its own; the sum is never judged by its own size)");
  return lines;
}

namespace {

// The whole turn: each list over delta_deg, null where the particle did not get through.
JsonValue scan_json(const TransverseKickFigures::Scan& scan) {
  const auto over = [](const auto& values) {
    JsonValue json = JsonValue::array();
    for (const auto& value : values) json.push(JsonValue::of(value));
    return json;
  };
  // An empty kick is pushed as an empty value, not skipped, so that position i in this list still
  // belongs to position i of delta_deg.
  const auto totals = [](const std::vector<std::optional<KickParts>>& kicks) {
    JsonValue json = JsonValue::array();
    for (const std::optional<KickParts>& kick : kicks) {
      // The explicit optional gives both branches a common type; a bare double and nullopt have
      // none.
      json.push(JsonValue::of(kick ? std::optional<double>(kick->total()) : std::nullopt));
    }
    return json;
  };
  JsonValue deltas = JsonValue::array();
  // The cast drops any fraction, so the scan's deltas must be whole degrees: 10.0 goes out as 10,
  // but 22.5 would go out as 22.
  for (const double delta : scan.delta_deg) deltas.push(JsonValue::of(static_cast<int>(delta)));
  JsonValue json = JsonValue::object();
  json.add("step_deg", JsonValue::of(transverse_scan_step_deg))
      .add("delta_deg", std::move(deltas))
      .add("kick_mev_per_cm", totals(scan.kick))
      .add("kick_table_mev_per_cm", totals(scan.kick_table))
      .add("kick_paraxial_mev_per_cm", over(scan.paraxial))
      .add("gain_mev", over(scan.gain_mev));
  return json;
}

}  // namespace

// Without figures the object ends at not_computed and has no kick, difference, judged or scan
// keys, so a reader must look for not_computed before using them. The offsets and deltas are there
// in both cases.
JsonValue transverse_json(const TransverseKickFigures& figures) {
  JsonValue json = JsonValue::object();
  json.add("piece", JsonValue::of(figures.cell ? "cell" : "map")).add("sigma_h", JsonValue::of(figures.sigma_h));
  JsonValue offsets = JsonValue::array();
  for (const double offset : figures.offsets_cm) offsets.push(JsonValue::of(offset));
  JsonValue deltas = JsonValue::array();
  for (const double delta : transverse_deltas_deg) deltas.push(JsonValue::of(static_cast<int>(delta)));
  json.add("offsets_cm", std::move(offsets)).add("delta_deg", std::move(deltas));
  if (!figures.computed()) {
    json.add("crest_phase_deg", JsonValue{}).add("not_computed", JsonValue::of(missing_text(figures.missing)));
    return json;
  }
  const auto total = [](const KickParts& kick) { return kick.total(); };
  const auto electric = [](const KickParts& kick) { return kick.electric; };
  const auto magnetic = [](const KickParts& kick) { return kick.magnetic; };
  json.add("crest_phase_deg", JsonValue::of(figures.crest_phase_deg))
      .add("kick_mev_per_cm", list_of(figures.map, total))
      .add("kick_electric_mev_per_cm", list_of(figures.map, electric))
      .add("kick_magnetic_mev_per_cm", list_of(figures.map, magnetic))
      .add("kick_table_mev_per_cm", list_of(figures.table, total))
      .add("kick_table_electric_mev_per_cm", list_of(figures.table, electric))
      .add("kick_table_magnetic_mev_per_cm", list_of(figures.table, magnetic))
      .add("kick_paraxial_mev_per_cm", list(figures.paraxial));
  // Stays a default value when there is no momentum, the same value crest_phase_deg gets above
  // when nothing was computed. With a momentum it becomes a list, whose single entries may still
  // be empty.
  JsonValue focal;
  if (figures.momentum_mev) {
    focal = JsonValue::array();
    for (const std::optional<double>& f : figures.focal_length_m) focal.push(JsonValue::of(f));
  }
  json.add("focal_length_m", std::move(focal))
      .add("kick_mev_per_cm_outer", list_of(figures.map_outer, total))
      .add("electric_difference", JsonValue::of(figures.electric_difference))
      .add("magnetic_difference", JsonValue::of(figures.magnetic_difference))
      .add("offset_spread", JsonValue::of(figures.offset_spread))
      .add("judged", JsonValue::of(transverse_judged(figures)))
      .add("threshold", JsonValue::of(thresholds.transverse))
      .add("scan", scan_json(figures.scan));
  return json;
}

// Empty rather than zero when nothing was computed, because a zero kick would read as a real
// result.
std::optional<double> transverse_summary_kick(const TransverseKickFigures& figures) {
  if (!figures.computed()) return std::nullopt;
  return figures.map[plus_ninety].total();
}

// The entry is itself optional, so the result can be empty even when the kicks were computed, for
// instance where the kick is too small to give a length.
std::optional<double> transverse_summary_focal_length(const TransverseKickFigures& figures) {
  if (!figures.computed()) return std::nullopt;
  return figures.focal_length_m[plus_ninety];
}

}  // namespace cavmap
