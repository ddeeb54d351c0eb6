/*
 * Turns one finished Report into a single JSON tree for scripts, copying the figures as the Report
 * holds them. Control starts at report_json, which writes the settings, table, record and
 * thresholds, then walks section_table and lets section_json choose the builder for each section's
 * object. The small builders in the first unnamed namespace are shared by those section builders,
 * and nearly all return a fresh value; half_and_cell_json also writes into its caller's object. A
 * figure that is absent shows up in one of two ways, as a key holding null or as a key left out,
 * and scripts see the difference, so keep each key's way when changing a builder.
 */
#include "check/report/report_json.h"

#include "check/report/cell_lines.h"
#include "check/report/reasons.h"
#include "check/report/shape_lines.h"
#include "check/report/transverse_report.h"
#include "check/report/verdict.h"

namespace cavmap {
namespace {


// Only V0 can be given without a frequency. The other three keys are then left out, not set to
// null, so a script has to test whether they exist. energy_gain_json passes the same flag for the
// map and the table, which keeps the two objects alike in their keys.
JsonValue voltage_json(const AxisVoltage& voltage, bool with_frequency) {
  JsonValue json = JsonValue::object();
  json.add("v0_mv", JsonValue::of(voltage.v0_mv));
  if (with_frequency) {
    json.add("v_mv", JsonValue::of(voltage.v_mv))
        .add("phase_deg", JsonValue::of(voltage.phase_deg))
        .add("transit_time_factor", JsonValue::of(voltage.transit_time_factor));
  }
  return json;
}

// The object has two forms, told apart by "gains": with a gain it holds the crest phase, the gain
// and T, without one it holds "reason" in their place. "tracked" is written only when false and
// "cannot_start" only when true, so a missing key means the ordinary case.
JsonValue crest_json(const CrestFigures& crest) {
  JsonValue json = JsonValue::object();
  json.add("gains", JsonValue::of(crest.gains));
  if (!crest.tracked) json.add("tracked", JsonValue::of(false));
  if (crest.cannot_start) json.add("cannot_start", JsonValue::of(true));
  if (crest.gains) {
    json.add("crest_phase_deg", JsonValue::of(crest.crest_phase_deg))
        .add("gain_mev", JsonValue::of(crest.gain_mev))
        .add("t", JsonValue::of(crest.transit_time_factor));
  } else {
    // The text comes from the same function as the report's words. It is asked for only on this
    // branch, because no_figure_text gives an empty string for a figure that is there.
    json.add("reason", JsonValue::of(no_figure_text(crest.why)));
  }
  return json;
}

// The map's and the table's crest keep their own "gains" and "reason", so one may have a gain
// where the other has none. The three differences are written in either case, just as the pair
// holds them.
JsonValue tracked_json(const TrackedPair& pair) {
  JsonValue json = JsonValue::object();
  json.add("map", crest_json(pair.map))
      .add("table", crest_json(pair.table))
      .add("gain_difference", JsonValue::of(pair.gain_difference))
      .add("gain_difference_of_v0", JsonValue::of(pair.gain_difference_of_v0))
      .add("crest_phase_difference_deg", JsonValue::of(pair.crest_phase_difference_deg));
  return json;
}

// The v = c figures, with the charge they are for.
JsonValue speed_of_light_json(JsonValue json, int charge) {
  // The charge is to stand first and members is a plain ordered list, so a new object is begun and
  // the finished figures are moved in behind it. The parameter is taken by value, so emptying it
  // leaves the caller's object alone.
  JsonValue named = JsonValue::object();
  named.add("charge", JsonValue::of(charge));
  for (auto& member : json.members) named.members.push_back(std::move(member));
  return named;
}

// Without a particle this gives null, so "particle" is present in both the energy gain and the
// driving objects whether or not one was set. "name" holds the report's wording, such as "2.5 MeV
// protons", beside the bare numbers it is made from.
JsonValue particle_json(const std::optional<Particle>& particle) {
  if (!particle) return JsonValue{};
  JsonValue json = JsonValue::object();
  json.add("rest_mev", JsonValue::of(particle->kind.rest_mev))
      .add("charge", JsonValue::of(particle->kind.charge))
      .add("kinetic_mev", JsonValue::of(particle->kinetic_mev))
      .add("name", JsonValue::of(particle_text(*particle)));
  return json;
}

// A pair of numbers in fixed order, start before end, in cm of s, the distance from the map's
// first plane. A stretch from 1.5 to 6 gives [1.5, 6].
JsonValue field_stretch_json(const FieldStretch& stretch) {
  JsonValue json = JsonValue::array();
  json.push(JsonValue::of(stretch.from_s_cm)).push(JsonValue::of(stretch.to_s_cm));
  return json;
}

// The on-axis |Ez| of |EMAX| at the map's first and last planes, and which end, if any, is
// judged: the one of one half of a cell away from its mirror plane.
JsonValue map_ends_json(const MapEndFields& ends, int side, bool half_cell) {
  // "judged_end" is null unless the map is one half of a cell. With half_cell true, side -1 gives
  // "last" and any other side gives "first"; both planes' fields are written whichever end is
  // judged.
  JsonValue json = JsonValue::object();
  json.add("first_plane_ez_of_emax", JsonValue::of(ends.first_plane))
      .add("last_plane_ez_of_emax", JsonValue::of(ends.last_plane))
      .add("first_plane_z_cm", JsonValue::of(ends.first_z_cm))
      .add("last_plane_z_cm", JsonValue::of(ends.last_z_cm))
      .add("judged_end", half_cell ? JsonValue::of(side == -1 ? "last" : "first") : JsonValue{});
  return json;
}

// One stretch's driving figures: at amplitude |EMAX| the crest phase, gain and T; the
// amplitude for the wanted gain with its crest phase (null without a frequency, or where
// none gives it).
JsonValue drive_json(const DriveFigures& figures) {
  JsonValue json = JsonValue::object();
  json.add("length_cm", JsonValue::of(figures.length_cm))
      .add("v0_mv", JsonValue::of(figures.v0_mv))
      .add("e0_mv_per_m", JsonValue::of(figures.e0_mv_per_m));
  // Names the part of the axis that E0 is taken over. The key is left out when no such part is
  // set.
  if (figures.field_part) json.add("e0_over_s_cm", field_stretch_json(*figures.field_part));
  // Both conditions are needed: crest is empty when there was nothing to track, and a crest that
  // is there may still have no gain. The flag guards each dereference of crest in the chain below,
  // which writes null in its place.
  const bool gains = figures.crest && figures.crest->gains;
  json.add("t", gains ? JsonValue::of(figures.crest->transit_time_factor) : JsonValue{})
      .add("t_beta", JsonValue::of(figures.constant_velocity_t))
      .add("beta", JsonValue::of(figures.beta))
      .add("crest_phase_deg", gains ? JsonValue::of(figures.crest->crest_phase_deg) : JsonValue{})
      .add("gain_mev", gains ? JsonValue::of(figures.crest->gain_mev) : JsonValue{});
  // The order of the tests matters. A crest that was not tracked has no gain either, so testing
  // for the gain first would report a tracking that was not done under "no_gain_reason". When
  // crest is empty neither key is written.
  if (figures.crest && !figures.crest->tracked) {
    json.add("not_tracked_reason", JsonValue::of(no_figure_text(figures.crest->why)));
  } else if (figures.crest && !figures.crest->gains) {
    json.add("no_gain_reason", JsonValue::of(no_figure_text(figures.crest->why)));
  }
  // The amplitude is guarded apart from the crest, since it comes from a search of its own: the
  // crest at |EMAX| may have a gain while no amplitude gives the wanted one. The keys then hold
  // null and a reason follows below.
  const bool found = figures.amplitude && figures.amplitude->found;
  json.add("amplitude_mv_per_m", found ? JsonValue::of(figures.amplitude->amplitude_mv_per_m) : JsonValue{})
      .add("amplitude_crest_phase_deg", found ? JsonValue::of(figures.amplitude->crest_phase_deg) : JsonValue{});
  // Same order as for the crest above: not tracked first, then tracked but not found. At most one
  // of the two reason keys appears.
  if (figures.amplitude && !figures.amplitude->tracked) {
    json.add("amplitude_not_tracked_reason", JsonValue::of(no_figure_text(figures.amplitude->why)));
  } else if (figures.amplitude && !figures.amplitude->found) {
    json.add("no_amplitude_reason", JsonValue::of(no_figure_text(figures.amplitude->why)));
  }
  return json;
}

// Adds "half", "cell" and "cell_reason" straight into the object passed in. driving_json uses that
// effect and ignores the returned copy. It is called once for the particle and once for v = c, so
// both places have the same three keys.
JsonValue half_and_cell_json(JsonValue& json, const HalfAndCell& figures, const std::string& cell_reason) {
  json.add("half", drive_json(figures.half));
  if (figures.cell) {
    JsonValue cell = drive_json(*figures.cell);
    add_elements_json(cell, *figures.cell, JsonValue{}, JsonValue{});  // from one map: no names
    json.add("cell", std::move(cell));
  } else {
    json.add("cell", JsonValue{});
  }
  // "cell" and "cell_reason" complement each other: where the cell has figures the reason is null,
  // and where the cell is null the reason says why. The caller may therefore pass the reason text
  // without checking whether it is needed.
  json.add("cell_reason", figures.cell ? JsonValue{} : JsonValue::of(cell_reason));
  return json;
}

JsonValue largest_json(const LargestDifference& largest) {
  JsonValue json = JsonValue::object();
  json.add("largest", JsonValue::of(largest.largest))
      .add("component", JsonValue::of(largest.component))
      .add("map", JsonValue::of(largest.map))
      .add("table", JsonValue::of(largest.table));
  // The place's keys are laid flat beside "largest" instead of under a key of their own. members
  // is pushed to directly, so a key added to place_json must not repeat one used here. The
  // temporary object lives until the loop ends, because the loop's reference to its member extends
  // its life.
  for (auto& member : place_json(largest.at).members) json.members.push_back(member);
  return json;
}

// One template serves the four settings. For strings and whole numbers the optional is opened here
// and an empty one becomes null; for other types the optional is handed to JsonValue::of as it is.
template <typename Value>
JsonValue setting_json(const Setting<Value>& setting) {
  JsonValue json = JsonValue::object();
  if constexpr (std::is_same_v<Value, std::string>) {
    json.add("value", setting.value ? JsonValue::of(*setting.value) : JsonValue{});
  } else if constexpr (std::is_same_v<Value, int>) {
    json.add("value", setting.value ? JsonValue::of(*setting.value) : JsonValue{});
  } else {
    json.add("value", JsonValue::of(setting.value));
  }
  // An empty source means that nothing set the value, and it is written as null so that scripts
  // need not compare with an empty string.
  json.add("source", setting.source.empty() ? JsonValue{} : JsonValue::of(setting.source));
  return json;
}

}  // namespace

// Used as an object and also as a list of keys to splice into another one, by largest_json and
// map_physics_json. A key renamed or added here changes those objects too.
JsonValue place_json(const PointPlace& place) {
  JsonValue json = JsonValue::object();
  json.add("plane", JsonValue::of(place.plane))
      .add("row", JsonValue::of(place.row))
      .add("column", JsonValue::of(place.column))
      .add("x_cm", JsonValue::of(place.x_cm))
      .add("y_cm", JsonValue::of(place.y_cm))
      .add("z_cm", JsonValue::of(place.z_cm))
      .add("r_cm", JsonValue::of(place.r_cm));
  return json;
}

JsonValue faithfulness_json(const FaithfulnessFigures& figures) {
  JsonValue json = JsonValue::object();
  // Counts are cast to one fixed 64-bit type here and in the builders below, so that the overload
  // of JsonValue::of does not depend on the count's own type.
  json.add("points", JsonValue::of(static_cast<std::int64_t>(figures.points)));
  json.add("e", largest_json(figures.e));
  JsonValue b = largest_json(figures.b);
  b.add("largest_b", JsonValue::of(figures.largest_b));
  json.add("b", std::move(b));
  // "matches" has three states: no key when no other settings were tried, null when they were
  // tried without a match, and an object with the side and offset that match. Writing null in the
  // first case would claim a search that was not made.
  if (figures.other_settings_tried) {
    JsonValue matches;
    if (figures.matches) {
      matches = JsonValue::object();
      matches.add("side", JsonValue::of(figures.matches->side))
          .add("offset_cm", JsonValue::of(figures.matches->offset_cm));
    }
    json.add("matches", std::move(matches));
  }
  return json;
}

JsonValue resolution_json(const ResolutionFigures& figures) {
  JsonValue json = JsonValue::object();
  json.add("largest", JsonValue::of(figures.largest))
      .add("component", JsonValue::of(figures.component))
      .add("r_cm", JsonValue::of(figures.r_cm))
      .add("z_cm", JsonValue::of(figures.z_cm))
      .add("rms", JsonValue::of(figures.rms))
      .add("points", JsonValue::of(static_cast<std::int64_t>(figures.points)))
      .add("near_metal", JsonValue::of(static_cast<std::int64_t>(figures.near_metal)));
  return json;
}

JsonValue energy_gain_json(const EnergyGainFigures& figures) {
  // This frequency governs the voltage integrals only. The tracking further down carries its own
  // frequency and says where it came from, so the two must not be merged.
  const bool with_frequency = figures.frequency_mhz.has_value();
  JsonValue json = JsonValue::object();
  json.add("row", JsonValue::of(figures.row))
      .add("column", JsonValue::of(figures.column))
      .add("r_cm", JsonValue::of(figures.r_cm))
      .add("frequency_mhz", JsonValue::of(figures.frequency_mhz))
      .add("map", voltage_json(figures.map, with_frequency))
      .add("table", voltage_json(figures.table, with_frequency))
      .add("v0_difference", JsonValue::of(figures.v0_difference));
  if (with_frequency) {
    json.add("v_difference", JsonValue::of(figures.v_difference))
        .add("phase_difference_deg", JsonValue::of(figures.phase_difference_deg))
        .add("transit_time_factor_difference", JsonValue::of(figures.transit_time_factor_difference));
  }
  // The crest gain at amplitude |EMAX| in the tracker's convention, map against table.
  const AxisGain& tracking = figures.tracking;
  // The v = c pair and the particle's pair are independent, and each is null by itself when not
  // there. The source of the frequency is a plain string, so it is written only when there is a
  // frequency for it to describe.
  JsonValue tracked = JsonValue::object();
  tracked.add("amplitude_mv_per_m", JsonValue::of(tracking.amplitude))
      .add("frequency_mhz", JsonValue::of(tracking.frequency.mhz))
      .add("frequency_from", tracking.frequency.mhz ? JsonValue::of(tracking.frequency.from) : JsonValue{})
      .add("particle", particle_json(tracking.particle))
      .add("speed_of_light",
           tracking.speed_of_light ? speed_of_light_json(tracked_json(*tracking.speed_of_light), tracking.speed_of_light_charge) : JsonValue{})
      .add("particle_tracked", tracking.tracked ? tracked_json(*tracking.tracked) : JsonValue{});
  json.add("tracking", std::move(tracked));
  return json;
}

JsonValue table_physics_json(const TablePhysicsFigures& figures) {
  JsonValue json = JsonValue::object();
  json.add("nodes", JsonValue::of(static_cast<std::int64_t>(figures.nodes)))
      .add("ampere_mhz", JsonValue::of(figures.ampere_mhz));
  // The divergence is left out as a whole when the table has none worked out, unlike the map's in
  // map_physics_json, which is written every time.
  if (figures.divergence) {
    const TableDivergence& d = *figures.divergence;
    JsonValue divergence = JsonValue::object();
    divergence.add("nodes", JsonValue::of(static_cast<std::int64_t>(d.nodes)))
        .add("largest", JsonValue::of(d.largest))
        .add("rms", JsonValue::of(d.rms))
        .add("r_cm", JsonValue::of(d.r_cm))
        .add("z_cm", JsonValue::of(d.z_cm));
    json.add("divergence", std::move(divergence));
  }
  json.add("stated_mhz", JsonValue::of(figures.stated_mhz));
  // The difference is measured against the stated frequency, so without one the key is left out,
  // while "stated_mhz" itself is still written.
  if (figures.stated_mhz) json.add("difference", JsonValue::of(figures.difference));
  // Written even when nothing is suspected, as an empty array, so a script can loop over it
  // without a test.
  JsonValue suspects = JsonValue::array();
  for (const SuspectedFault fault : figures.suspected_unit) {
    suspects.push(JsonValue::of(suspected_fault_text(fault)));
  }
  json.add("suspected_unit", std::move(suspects));
  return json;
}

JsonValue map_physics_json(const MapPhysicsFigures& figures) {
  JsonValue json = JsonValue::object();
  json.add("points", JsonValue::of(static_cast<std::int64_t>(figures.points)))
      .add("left_out", JsonValue::of(static_cast<std::int64_t>(figures.left_out)))
      .add("ampere_mhz", JsonValue::of(figures.ampere_mhz));
  JsonValue divergence = JsonValue::object();
  divergence.add("points", JsonValue::of(static_cast<std::int64_t>(figures.divergence.points)))
      .add("largest", JsonValue::of(figures.divergence.largest))
      .add("rms", JsonValue::of(figures.divergence.rms));
  // Lays the place of the largest divergence flat in the same object, as largest_json does.
  for (auto& member : place_json(figures.divergence.at).members) divergence.members.push_back(member);
  json.add("divergence", std::move(divergence));
  return json;
}

// Covers the whole field and, apart from it, the nodes in the beam's region. With no beam nodes
// there is nothing to average, so "rms_beam" is null rather than a number that could be read as
// perfect agreement.
JsonValue tracker_view_json(const TrackerViewFigures& figures) {
  JsonValue json = JsonValue::object();
  json.add("nodes", JsonValue::of(static_cast<std::int64_t>(figures.nodes)))
      .add("without_field", JsonValue::of(static_cast<std::int64_t>(figures.without_field)))
      .add("outside", JsonValue::of(static_cast<std::int64_t>(figures.outside)))
      .add("azimuths", JsonValue::of(figures.azimuths))
      .add("rms", JsonValue::of(figures.rms))
      .add("beam_radius_cm", JsonValue::of(figures.beam_radius_cm))
      .add("beam_below_radius", JsonValue::of(figures.beam_below_radius))
      .add("beam_nodes", JsonValue::of(static_cast<std::int64_t>(figures.beam_nodes)))
      .add("rms_beam", figures.beam_nodes > 0 ? JsonValue::of(figures.rms_beam) : JsonValue{});
  // Starts as null and becomes an object only if a largest difference was found, so the key is
  // there in both cases. The overall largest and the axis below follow the same pattern; only the
  // overall one also has "last_plane".
  JsonValue largest_beam;
  if (figures.largest_beam) {
    const TrackerLargest& l = *figures.largest_beam;
    largest_beam = JsonValue::object();
    largest_beam.add("largest", JsonValue::of(l.largest))
        .add("component", JsonValue::of(l.component))
        .add("r_cm", JsonValue::of(l.r_cm))
        .add("z_cm", JsonValue::of(l.z_cm))
        .add("azimuth_deg", JsonValue::of(l.azimuth_deg))
        .add("map", JsonValue::of(l.map))
        .add("table", JsonValue::of(l.table));
  }
  json.add("largest_beam", std::move(largest_beam));
  JsonValue largest;
  if (figures.largest) {
    const TrackerLargest& l = *figures.largest;
    largest = JsonValue::object();
    largest.add("largest", JsonValue::of(l.largest))
        .add("component", JsonValue::of(l.component))
        .add("r_cm", JsonValue::of(l.r_cm))
        .add("z_cm", JsonValue::of(l.z_cm))
        .add("azimuth_deg", JsonValue::of(l.azimuth_deg))
        .add("map", JsonValue::of(l.map))
        .add("table", JsonValue::of(l.table))
        .add("last_plane", JsonValue::of(l.last_plane));
  }
  json.add("largest", std::move(largest));
  JsonValue axis;
  if (figures.axis) {
    axis = JsonValue::object();
    axis.add("largest", JsonValue::of(figures.axis->largest))
        .add("z_cm", JsonValue::of(figures.axis->z_cm))
        .add("map", JsonValue::of(figures.axis->map))
        .add("table", JsonValue::of(figures.axis->table));
  }
  json.add("axis", std::move(axis));
  return json;
}

JsonValue driving_json(const DrivingFigures& figures, const Report& report) {
  // Made once and passed to both calls of half_and_cell_json, so the particle's and the v = c
  // objects give the same reason. It depends on the table's shape and the map's end planes, not on
  // the particle.
  const std::string cell_reason =
      cell_reason_text(report.shape, report.first_plane_z_cm, report.last_plane_z_cm);
  JsonValue json = JsonValue::object();
  json.add("emax", JsonValue::of(figures.emax))
      .add("e_unit", JsonValue::of(figures.e_unit))
      .add("length_cm", JsonValue::of(figures.length_cm))
      .add("v0_mv", JsonValue::of(figures.v0_mv))
      .add("e0_mv_per_m", JsonValue::of(figures.e0_mv_per_m));
  if (figures.field_part) json.add("e0_over_s_cm", field_stretch_json(*figures.field_part));
  json.add("emax_over_e0", JsonValue::of(figures.emax_over_e0))
      .add("amplitude_per_v0", JsonValue::of(figures.amplitude_per_v0))
      .add("amplitude_per_e0", JsonValue::of(figures.amplitude_per_e0))
      .add("frequency_mhz", JsonValue::of(figures.frequency_mhz));
  // Tests the frequency of the voltage integral, which is a separate field from the frequency_mhz
  // written just above. One being set does not show that the other is, so the test must stay on
  // this field.
  if (figures.voltage_frequency_mhz) {
    // phase_deg, kept for the scripts that read it, is v_arg_table_z_deg: no crest phase.
    json.add("transit_time_factor", JsonValue::of(figures.transit_time_factor))
        .add("v_arg_table_z_deg", JsonValue::of(figures.phase_deg))
        .add("phase_deg", JsonValue::of(figures.phase_deg))
        .add("v_mv", JsonValue::of(figures.v_mv));
  }
  json.add("frequency_from", figures.frequency_mhz ? JsonValue::of(figures.frequency_from) : JsonValue{})
      .add("particle", particle_json(figures.particle))
      .add("wanted_gain_mev", JsonValue::of(figures.wanted_gain_mev));
  half_and_cell_json(json, figures.drive, cell_reason);
  // The v = c figures repeat the "half", "cell" and "cell_reason" keys one level down, with the
  // charge they hold for. Without them the key "speed_of_light" is left out, whereas
  // energy_gain_json writes null there.
  if (figures.speed_of_light) {
    JsonValue v_c = JsonValue::object();
    v_c.add("charge", JsonValue::of(charge_of(figures.particle)));
    half_and_cell_json(v_c, *figures.speed_of_light, cell_reason);
    json.add("speed_of_light", std::move(v_c));
  }
  JsonValue ccell = JsonValue::object();
  ccell.add("xaper_cm", JsonValue::of(figures.xaper_cm))
      .add("yaper_cm", JsonValue::of(figures.yaper_cm))
      .add("sym", JsonValue::of(figures.sym));
  json.add("ccell", std::move(ccell));
  return json;
}

namespace {

// Chooses the builder for one section. There is no default label, so a compiler that checks
// switches over enums can point out a section that is not listed; at run time such a section would
// give null.
JsonValue section_json(const Report& report, Section section) {
  switch (section) {
    case Section::faithfulness:
      return faithfulness_json(report.faithfulness);
    case Section::resolution:
      return resolution_json(report.resolution);
    case Section::energy_gain:
      // The ends are added here because they need the side and the shape, which belong to the
      // Report and not to EnergyGainFigures. A direct call of energy_gain_json therefore gives an
      // object without "ends".
      return energy_gain_json(report.energy_gain)
          .add("ends",
               map_ends_json(report.energy_gain.ends, report.side, report.shape.half_cell()));
    case Section::table_physics:
      return table_physics_json(report.table_physics);
    case Section::map_physics:
      return map_physics_json(report.map_physics);
    case Section::tracker_view:
      return tracker_view_json(report.tracker_view);
    case Section::driving:
      return driving_json(report.driving, report);
    case Section::transverse:
      return transverse_json(report.transverse);
    case Section::record:
    case Section::pair:  // of two maps: each map's "pair" object (cell_lines.h)
      break;
  }
  return JsonValue{};
}

}  // namespace

JsonValue report_json(const Report& report) {
  const MapSettings& settings = report.settings;
  JsonValue json = JsonValue::object();
  json.add("map", JsonValue::of(report.map_name)).add("table_file", JsonValue::of(report.table_name));
  JsonValue given = JsonValue::object();
  given.add("table", setting_json(settings.table))
      .add("side", setting_json(settings.side))
      .add("offset", setting_json(settings.offset))
      .add("frequency", setting_json(settings.frequency));
  // The key appears only if a stated frequency was turned down. Each item keeps the value and its
  // source beside the reason, so it can be traced to where it was stated.
  if (!settings.refused_frequencies.empty()) {
    JsonValue refused = JsonValue::array();
    for (const RefusedFrequency& frequency : settings.refused_frequencies) {
      JsonValue item = JsonValue::object();
      item.add("mhz", JsonValue::of(frequency.mhz))
          .add("source", JsonValue::of(frequency.source))
          .add("why", JsonValue::of(refused_frequency_text(frequency)));
      refused.push(std::move(item));
    }
    given.add("refused_frequencies", std::move(refused));
  }
  json.add("settings", std::move(given));
  const TableSummary& table = report.table;
  JsonValue table_json = JsonValue::object();
  JsonValue nodes = JsonValue::array();
  // The radial count comes first: a table with 11 radial and 201 longitudinal nodes gives [11,
  // 201].
  nodes.push(JsonValue::of(table.nodes_r)).push(JsonValue::of(table.nodes_z));
  table_json.add("kind", JsonValue::of(table.kind))
      .add("emax_mv_per_m", JsonValue::of(table.emax_mv_per_m))
      .add("nodes", std::move(nodes))
      .add("dr_cm", JsonValue::of(table.dr_cm))
      .add("dz_cm", JsonValue::of(table.dz_cm))
      .add("stated_frequency_mhz", JsonValue::of(table.stated_frequency_mhz))
      .add("z_min_cm", JsonValue::of(table.z_min_cm))
      .add("z_max_cm", JsonValue::of(table.z_max_cm))
      .add("r_min_cm", JsonValue::of(table.r_min_cm))
      .add("r_max_cm", JsonValue::of(table.r_max_cm));
  JsonValue axis = JsonValue::object();
  JsonValue axis_z = JsonValue::array();
  JsonValue axis_ez = JsonValue::array();
  // The two arrays belong together by index, z and Ez of the same axis node. Each is copied by its
  // own loop, so the pairing rests on the two vectors having equal length.
  for (const double z : table.axis_z_cm) axis_z.push(JsonValue::of(z));
  for (const double ez : table.axis_ez_mv_per_m) axis_ez.push(JsonValue::of(ez));
  axis.add("z_cm", std::move(axis_z)).add("ez_mv_per_m", std::move(axis_ez));
  table_json.add("axis_nodes", std::move(axis));
  json.add("table", std::move(table_json))
      .add("side", JsonValue::of(report.side))
      .add("offset_cm", JsonValue::of(report.offset_cm))
      .add("xaper_cm", JsonValue::of(report.xaper_cm));
  // Stays null for a map without a record. Inside the object, "table_matches" is null when the
  // record holds no digest to compare, which is not the same as false, a digest that differs.
  JsonValue record;
  if (report.record) {
    const RecordIdentity& identity = *report.record;
    record = JsonValue::object();
    record.add("file", JsonValue::of(identity.file))
        .add("program", JsonValue::of(identity.program))
        .add("table_sha256", identity.table_sha256 ? JsonValue::of(*identity.table_sha256) : JsonValue{})
        .add("table_matches", identity.table_matches ? JsonValue::of(*identity.table_matches) : JsonValue{})
        .add("table_from_record", JsonValue::of(identity.table_from_record));
  }
  json.add("record", std::move(record));
  const Thresholds& limits = thresholds;
  JsonValue limits_json = JsonValue::object();
  // The limits are written with the figures so that a script can see what the findings were judged
  // by. Some keys differ from the field names: limits.gain goes out as "gain_of_v0", as it bounds
  // the difference in parts of V0.
  limits_json.add("faithfulness", JsonValue::of(limits.faithfulness))
      .add("resolution", JsonValue::of(limits.resolution))
      .add("voltage", JsonValue::of(limits.voltage))
      .add("table_frequency", JsonValue::of(limits.table_frequency))
      .add("map_frequency", JsonValue::of(limits.map_frequency))
      .add("tracker_view", JsonValue::of(limits.tracker_view))
      .add("gain_of_v0", JsonValue::of(limits.gain))
      .add("crest_phase_deg", JsonValue::of(limits.crest_phase_deg))
      .add("crest_phase_from_t", JsonValue::of(limits.crest_phase_from_t))
      .add("cut_field", JsonValue::of(limits.cut_field))
      .add("transverse", JsonValue::of(limits.transverse))
      .add("transverse_from_t", JsonValue::of(limits.transverse_from_t));
  json.add("thresholds", std::move(limits_json));
  // Each section's figures under its key, in the table's order.
  for (const SectionRow& row : section_table) {
    // The record is passed over because its object is already written above and section_json has
    // only null for it. Rows that do not belong to each single map are passed over too.
    if (row.section != Section::record && row.of_each_map) {
      json.add(row.key, section_json(report, row.section));
    }
  }
  json.add("table_shape", report.shape_json);
  // The findings by section, their causes and, parallel to them, their codes.
  JsonValue findings = JsonValue::object();
  JsonValue codes = JsonValue::object();
  // Each judged section gets a key in both objects, with empty arrays when it has no findings, so
  // an empty array means judged and nothing found.
  for (const Section section : judged_sections_of_each_map()) {
    JsonValue found = JsonValue::array();
    JsonValue found_codes = JsonValue::array();
    for (const Finding& finding : report.findings_of(section)) {
      // Text and code are pushed in the same pass, which keeps the arrays parallel. With two
      // findings in a section, entry 1 of its "findings" and entry 1 of its "finding_codes" are
      // the same finding; skipping one push would shift the rest.
      found.push(JsonValue::of(finding_text(finding, report)));
      found_codes.push(JsonValue::of(finding_row(finding.kind).code));
    }
    findings.add(section_row(section).key, std::move(found));
    codes.add(section_row(section).key, std::move(found_codes));
  }
  json.add("findings", std::move(findings)).add("finding_codes", std::move(codes));
  // Kept in the Report's order, the verdict's, and written as an empty array when everything could
  // be verified.
  JsonValue unverified = JsonValue::array();
  for (const Unverified& entry : report.not_verified) {
    JsonValue item = JsonValue::object();
    item.add("what", JsonValue::of(entry.what)).add("why", JsonValue::of(entry.why));
    unverified.push(std::move(item));
  }
  json.add("not_verified", std::move(unverified)).add("verdict", JsonValue::of(report.verdict));
  return json;
}

}  // namespace cavmap
