#include "check/report/report_json.h"

#include "check/report/reasons.h"
#include "check/report/shape_lines.h"
#include "check/report/transverse_report.h"
#include "check/report/verdict.h"

namespace cavmap {
namespace {

using J = JsonValue;

J voltage_json(const AxisVoltage& voltage, bool with_frequency) {
  J json = J::object();
  json.add("v0_mv", J::of(voltage.v0_mv));
  if (with_frequency) {
    json.add("v_mv", J::of(voltage.v_mv))
        .add("phase_deg", J::of(voltage.phase_deg))
        .add("transit_time_factor", J::of(voltage.transit_time_factor));
  }
  return json;
}

J crest_json(const CrestFigures& crest) {
  J json = J::object();
  json.add("gains", J::of(crest.gains));
  if (!crest.tracked) json.add("tracked", J::of(false));
  if (crest.cannot_start) json.add("cannot_start", J::of(true));
  if (crest.gains) {
    json.add("crest_phase_deg", J::of(crest.crest_phase_deg))
        .add("gain_mev", J::of(crest.gain_mev))
        .add("t", J::of(crest.transit_time_factor));
  } else {
    json.add("reason", J::of(no_figure_text(crest.why)));
  }
  return json;
}

J tracked_json(const TrackedPair& pair) {
  J json = J::object();
  json.add("map", crest_json(pair.map))
      .add("table", crest_json(pair.table))
      .add("gain_difference", J::of(pair.gain_difference))
      .add("gain_difference_of_v0", J::of(pair.gain_difference_of_v0))
      .add("crest_phase_difference_deg", J::of(pair.crest_phase_difference_deg));
  return json;
}

// The v = c figures, with the charge they are for.
J light_json(J json, int charge) {
  J named = J::object();
  named.add("charge", J::of(charge));
  for (auto& member : json.members) named.members.push_back(std::move(member));
  return named;
}

J particle_json(const std::optional<Particle>& particle) {
  if (!particle) return J{};
  J json = J::object();
  json.add("rest_mev", J::of(particle->kind.rest_mev))
      .add("charge", J::of(particle->kind.charge))
      .add("kinetic_mev", J::of(particle->kinetic_mev))
      .add("name", J::of(particle_text(*particle)));
  return json;
}

J field_stretch_json(const FieldStretch& stretch) {
  J json = J::array();
  json.push(J::of(stretch.from_s_cm)).push(J::of(stretch.to_s_cm));
  return json;
}

// The on-axis |Ez| of |EMAX| at the map's first and last planes, and which end, if any, is
// judged: the one of one half of a cell away from its mirror plane.
J map_ends_json(const MapEndFields& ends, int side, bool half_cell) {
  J json = J::object();
  json.add("first_plane_ez_of_emax", J::of(ends.first_plane))
      .add("last_plane_ez_of_emax", J::of(ends.last_plane))
      .add("first_plane_z_cm", J::of(ends.first_z_cm))
      .add("last_plane_z_cm", J::of(ends.last_z_cm))
      .add("judged_end", half_cell ? J::of(side == -1 ? "last" : "first") : J{});
  return json;
}

// One stretch's driving figures: at amplitude |EMAX| the crest phase, gain and T; the
// amplitude for the wanted gain with its crest phase (null without a frequency, or where
// none gives it).
J drive_json(const DriveFigures& figures) {
  J json = J::object();
  json.add("length_cm", J::of(figures.length_cm))
      .add("v0_mv", J::of(figures.v0_mv))
      .add("e0_mv_per_m", J::of(figures.e0_mv_per_m));
  if (figures.field_part) json.add("e0_over_s_cm", field_stretch_json(*figures.field_part));
  const bool gains = figures.crest && figures.crest->gains;
  json.add("t", gains ? J::of(figures.crest->transit_time_factor) : J{})
      .add("t_beta", J::of(figures.constant_velocity_t))
      .add("beta", J::of(figures.beta))
      .add("crest_phase_deg", gains ? J::of(figures.crest->crest_phase_deg) : J{})
      .add("gain_mev", gains ? J::of(figures.crest->gain_mev) : J{});
  if (figures.crest && !figures.crest->tracked) {
    json.add("not_tracked_reason", J::of(no_figure_text(figures.crest->why)));
  } else if (figures.crest && !figures.crest->gains) {
    json.add("no_gain_reason", J::of(no_figure_text(figures.crest->why)));
  }
  const bool found = figures.amplitude && figures.amplitude->found;
  json.add("amplitude_mv_per_m", found ? J::of(figures.amplitude->amplitude_mv_per_m) : J{})
      .add("amplitude_crest_phase_deg", found ? J::of(figures.amplitude->crest_phase_deg) : J{});
  if (figures.amplitude && !figures.amplitude->tracked) {
    json.add("amplitude_not_tracked_reason", J::of(no_figure_text(figures.amplitude->why)));
  } else if (figures.amplitude && !figures.amplitude->found) {
    json.add("no_amplitude_reason", J::of(no_figure_text(figures.amplitude->why)));
  }
  return json;
}

J half_and_cell_json(J& json, const HalfAndCell& figures, const std::string& cell_reason) {
  json.add("half", drive_json(figures.half));
  json.add("cell", figures.cell ? drive_json(*figures.cell) : J{});
  json.add("cell_reason", figures.cell ? J{} : J::of(cell_reason));
  return json;
}

J largest_json(const LargestDifference& largest) {
  J json = J::object();
  json.add("largest", J::of(largest.largest))
      .add("component", J::of(largest.component))
      .add("map", J::of(largest.map))
      .add("table", J::of(largest.table));
  for (auto& member : place_json(largest.at).members) json.members.push_back(member);
  return json;
}

template <typename Value>
J setting_json(const Setting<Value>& setting) {
  J json = J::object();
  if constexpr (std::is_same_v<Value, std::string>) {
    json.add("value", setting.value ? J::of(*setting.value) : J{});
  } else if constexpr (std::is_same_v<Value, int>) {
    json.add("value", setting.value ? J::of(*setting.value) : J{});
  } else {
    json.add("value", J::of(setting.value));
  }
  json.add("source", setting.source.empty() ? J{} : J::of(setting.source));
  return json;
}

}  // namespace

J place_json(const PointPlace& place) {
  J json = J::object();
  json.add("plane", J::of(place.plane))
      .add("row", J::of(place.row))
      .add("column", J::of(place.column))
      .add("x_cm", J::of(place.x_cm))
      .add("y_cm", J::of(place.y_cm))
      .add("z_cm", J::of(place.z_cm))
      .add("r_cm", J::of(place.r_cm));
  return json;
}

J faithfulness_json(const FaithfulnessFigures& figures) {
  J json = J::object();
  json.add("points", J::of(static_cast<std::int64_t>(figures.points)));
  json.add("e", largest_json(figures.e));
  J b = largest_json(figures.b);
  b.add("largest_b", J::of(figures.largest_b));
  json.add("b", std::move(b));
  if (figures.other_settings_tried) {
    J matches;
    if (figures.matches) {
      matches = J::object();
      matches.add("side", J::of(figures.matches->side))
          .add("offset_cm", J::of(figures.matches->offset_cm));
    }
    json.add("matches", std::move(matches));
  }
  return json;
}

J resolution_json(const ResolutionFigures& figures) {
  J json = J::object();
  json.add("largest", J::of(figures.largest))
      .add("component", J::of(figures.component))
      .add("r_cm", J::of(figures.r_cm))
      .add("z_cm", J::of(figures.z_cm))
      .add("rms", J::of(figures.rms))
      .add("points", J::of(static_cast<std::int64_t>(figures.points)))
      .add("near_metal", J::of(static_cast<std::int64_t>(figures.near_metal)));
  return json;
}

J energy_gain_json(const EnergyGainFigures& figures) {
  const bool with_frequency = figures.frequency_mhz.has_value();
  J json = J::object();
  json.add("row", J::of(figures.row))
      .add("column", J::of(figures.column))
      .add("r_cm", J::of(figures.r_cm))
      .add("frequency_mhz", J::of(figures.frequency_mhz))
      .add("map", voltage_json(figures.map, with_frequency))
      .add("table", voltage_json(figures.table, with_frequency))
      .add("v0_difference", J::of(figures.v0_difference));
  if (with_frequency) {
    json.add("v_difference", J::of(figures.v_difference))
        .add("phase_difference_deg", J::of(figures.phase_difference_deg))
        .add("transit_time_factor_difference", J::of(figures.transit_time_factor_difference));
  }
  // The crest gain at amplitude |EMAX| in the tracker's convention, map against table.
  const AxisGain& tracking = figures.tracking;
  J tracked = J::object();
  tracked.add("amplitude_mv_per_m", J::of(tracking.amplitude))
      .add("frequency_mhz", J::of(tracking.frequency.mhz))
      .add("frequency_from", tracking.frequency.mhz ? J::of(tracking.frequency.from) : J{})
      .add("particle", particle_json(tracking.particle))
      .add("speed_of_light",
           tracking.light ? light_json(tracked_json(*tracking.light), tracking.light_charge) : J{})
      .add("particle_tracked", tracking.tracked ? tracked_json(*tracking.tracked) : J{});
  json.add("tracking", std::move(tracked));
  return json;
}

J table_physics_json(const TablePhysicsFigures& figures) {
  J json = J::object();
  json.add("nodes", J::of(static_cast<std::int64_t>(figures.nodes)))
      .add("ampere_mhz", J::of(figures.ampere_mhz));
  if (figures.divergence) {
    const TableDivergence& d = *figures.divergence;
    J divergence = J::object();
    divergence.add("nodes", J::of(static_cast<std::int64_t>(d.nodes)))
        .add("largest", J::of(d.largest))
        .add("rms", J::of(d.rms))
        .add("r_cm", J::of(d.r_cm))
        .add("z_cm", J::of(d.z_cm));
    json.add("divergence", std::move(divergence));
  }
  json.add("stated_mhz", J::of(figures.stated_mhz));
  if (figures.stated_mhz) json.add("difference", J::of(figures.difference));
  J suspects = J::array();
  for (const SuspectedFault fault : figures.suspected_unit) {
    suspects.push(J::of(suspected_fault_text(fault)));
  }
  json.add("suspected_unit", std::move(suspects));
  return json;
}

J map_physics_json(const MapPhysicsFigures& figures) {
  J json = J::object();
  json.add("points", J::of(static_cast<std::int64_t>(figures.points)))
      .add("left_out", J::of(static_cast<std::int64_t>(figures.left_out)))
      .add("ampere_mhz", J::of(figures.ampere_mhz));
  J divergence = J::object();
  divergence.add("points", J::of(static_cast<std::int64_t>(figures.divergence.points)))
      .add("largest", J::of(figures.divergence.largest))
      .add("rms", J::of(figures.divergence.rms));
  for (auto& member : place_json(figures.divergence.at).members) divergence.members.push_back(member);
  json.add("divergence", std::move(divergence));
  return json;
}

J tracker_view_json(const TrackerViewFigures& figures) {
  J json = J::object();
  json.add("nodes", J::of(static_cast<std::int64_t>(figures.nodes)))
      .add("without_field", J::of(static_cast<std::int64_t>(figures.without_field)))
      .add("outside", J::of(static_cast<std::int64_t>(figures.outside)))
      .add("azimuths", J::of(figures.azimuths))
      .add("rms", J::of(figures.rms))
      .add("beam_radius_cm", J::of(figures.beam_radius_cm))
      .add("beam_below_radius", J::of(figures.beam_below_radius))
      .add("beam_nodes", J::of(static_cast<std::int64_t>(figures.beam_nodes)))
      .add("rms_beam", figures.beam_nodes > 0 ? J::of(figures.rms_beam) : J{});
  J largest_beam;
  if (figures.largest_beam) {
    const TrackerLargest& l = *figures.largest_beam;
    largest_beam = J::object();
    largest_beam.add("largest", J::of(l.largest))
        .add("component", J::of(l.component))
        .add("r_cm", J::of(l.r_cm))
        .add("z_cm", J::of(l.z_cm))
        .add("azimuth_deg", J::of(l.azimuth_deg))
        .add("map", J::of(l.map))
        .add("table", J::of(l.table));
  }
  json.add("largest_beam", std::move(largest_beam));
  J largest;
  if (figures.largest) {
    const TrackerLargest& l = *figures.largest;
    largest = J::object();
    largest.add("largest", J::of(l.largest))
        .add("component", J::of(l.component))
        .add("r_cm", J::of(l.r_cm))
        .add("z_cm", J::of(l.z_cm))
        .add("azimuth_deg", J::of(l.azimuth_deg))
        .add("map", J::of(l.map))
        .add("table", J::of(l.table))
        .add("last_plane", J::of(l.last_plane));
  }
  json.add("largest", std::move(largest));
  J axis;
  if (figures.axis) {
    axis = J::object();
    axis.add("largest", J::of(figures.axis->largest))
        .add("z_cm", J::of(figures.axis->z_cm))
        .add("map", J::of(figures.axis->map))
        .add("table", J::of(figures.axis->table));
  }
  json.add("axis", std::move(axis));
  return json;
}

J driving_json(const DrivingFigures& figures, const Report& report) {
  const std::string cell_reason =
      cell_reason_text(report.shape, report.first_plane_z_cm, report.last_plane_z_cm);
  J json = J::object();
  json.add("emax", J::of(figures.emax))
      .add("e_unit", J::of(figures.e_unit))
      .add("length_cm", J::of(figures.length_cm))
      .add("v0_mv", J::of(figures.v0_mv))
      .add("e0_mv_per_m", J::of(figures.e0_mv_per_m));
  if (figures.field_part) json.add("e0_over_s_cm", field_stretch_json(*figures.field_part));
  json.add("emax_over_e0", J::of(figures.emax_over_e0))
      .add("amplitude_per_v0", J::of(figures.amplitude_per_v0))
      .add("amplitude_per_e0", J::of(figures.amplitude_per_e0))
      .add("frequency_mhz", J::of(figures.frequency_mhz));
  if (figures.voltage_frequency_mhz) {
    // phase_deg, kept for the scripts that read it, is v_arg_table_z_deg: no crest phase.
    json.add("transit_time_factor", J::of(figures.transit_time_factor))
        .add("v_arg_table_z_deg", J::of(figures.phase_deg))
        .add("phase_deg", J::of(figures.phase_deg))
        .add("v_mv", J::of(figures.v_mv));
  }
  json.add("frequency_from", figures.frequency_mhz ? J::of(figures.frequency_from) : J{})
      .add("particle", particle_json(figures.particle))
      .add("wanted_gain_mev", J::of(figures.wanted_gain_mev));
  half_and_cell_json(json, figures.drive, cell_reason);
  if (figures.light) {
    J light = J::object();
    light.add("charge", J::of(charge_of(figures.particle)));
    half_and_cell_json(light, *figures.light, cell_reason);
    json.add("speed_of_light", std::move(light));
  }
  J ccell = J::object();
  ccell.add("xaper_cm", J::of(figures.xaper_cm))
      .add("yaper_cm", J::of(figures.yaper_cm))
      .add("sym", J::of(figures.sym));
  json.add("ccell", std::move(ccell));
  return json;
}

namespace {

J section_json(const Report& report, Section section) {
  switch (section) {
    case Section::faithfulness:
      return faithfulness_json(report.faithfulness);
    case Section::resolution:
      return resolution_json(report.resolution);
    case Section::energy_gain:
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
      break;
  }
  return J{};
}

}  // namespace

J report_json(const Report& report) {
  const MapSettings& settings = report.settings;
  J json = J::object();
  json.add("map", J::of(report.map_name)).add("table_file", J::of(report.table_name));
  J given = J::object();
  given.add("table", setting_json(settings.table))
      .add("side", setting_json(settings.side))
      .add("offset", setting_json(settings.offset))
      .add("frequency", setting_json(settings.frequency));
  if (!settings.refused_frequencies.empty()) {
    J refused = J::array();
    for (const RefusedFrequency& frequency : settings.refused_frequencies) {
      J item = J::object();
      item.add("mhz", J::of(frequency.mhz))
          .add("source", J::of(frequency.source))
          .add("why", J::of(refused_frequency_text(frequency)));
      refused.push(std::move(item));
    }
    given.add("refused_frequencies", std::move(refused));
  }
  json.add("settings", std::move(given));
  const TableSummary& table = report.table;
  J table_json = J::object();
  J nodes = J::array();
  nodes.push(J::of(table.nodes_r)).push(J::of(table.nodes_z));
  table_json.add("kind", J::of(table.kind))
      .add("emax_mv_per_m", J::of(table.emax_mv_per_m))
      .add("nodes", std::move(nodes))
      .add("dr_cm", J::of(table.dr_cm))
      .add("dz_cm", J::of(table.dz_cm))
      .add("stated_frequency_mhz", J::of(table.stated_frequency_mhz))
      .add("z_min_cm", J::of(table.z_min_cm))
      .add("z_max_cm", J::of(table.z_max_cm))
      .add("r_min_cm", J::of(table.r_min_cm))
      .add("r_max_cm", J::of(table.r_max_cm));
  J axis = J::object();
  J axis_z = J::array();
  J axis_ez = J::array();
  for (const double z : table.axis_z_cm) axis_z.push(J::of(z));
  for (const double ez : table.axis_ez_mv_per_m) axis_ez.push(J::of(ez));
  axis.add("z_cm", std::move(axis_z)).add("ez_mv_per_m", std::move(axis_ez));
  table_json.add("axis_nodes", std::move(axis));
  json.add("table", std::move(table_json))
      .add("side", J::of(report.side))
      .add("offset_cm", J::of(report.offset_cm))
      .add("xaper_cm", J::of(report.xaper_cm));
  J record;
  if (report.record) {
    const RecordIdentity& identity = *report.record;
    record = J::object();
    record.add("file", J::of(identity.file))
        .add("program", J::of(identity.program))
        .add("table_sha256", identity.table_sha256 ? J::of(*identity.table_sha256) : J{})
        .add("table_matches", identity.table_matches ? J::of(*identity.table_matches) : J{})
        .add("table_from_record", J::of(identity.table_from_record));
  }
  json.add("record", std::move(record));
  const Thresholds& limits = thresholds;
  J limits_json = J::object();
  limits_json.add("faithfulness", J::of(limits.faithfulness))
      .add("resolution", J::of(limits.resolution))
      .add("voltage", J::of(limits.voltage))
      .add("table_frequency", J::of(limits.table_frequency))
      .add("map_frequency", J::of(limits.map_frequency))
      .add("tracker_view", J::of(limits.tracker_view))
      .add("gain_of_v0", J::of(limits.gain))
      .add("crest_phase_deg", J::of(limits.crest_phase_deg))
      .add("crest_phase_from_t", J::of(limits.crest_phase_from_t))
      .add("cut_field", J::of(limits.cut_field))
      .add("transverse", J::of(limits.transverse))
      .add("transverse_from_t", J::of(limits.transverse_from_t));
  json.add("thresholds", std::move(limits_json));
  // Each section's figures under its key, in the table's order.
  for (const SectionRow& row : section_table) {
    if (row.section != Section::record) json.add(row.key, section_json(report, row.section));
  }
  json.add("table_shape", report.shape_json);
  // The findings by section, their causes and, parallel to them, their codes.
  J findings = J::object();
  J codes = J::object();
  for (const Section section : judged_sections()) {
    J found = J::array();
    J found_codes = J::array();
    for (const Finding& finding : report.findings_of(section)) {
      found.push(J::of(finding_text(finding, report)));
      found_codes.push(J::of(finding_row(finding.kind).code));
    }
    findings.add(section_row(section).key, std::move(found));
    codes.add(section_row(section).key, std::move(found_codes));
  }
  json.add("findings", std::move(findings)).add("finding_codes", std::move(codes));
  J unverified = J::array();
  for (const Unverified& entry : report.not_verified) {
    J item = J::object();
    item.add("what", J::of(entry.what)).add("why", J::of(entry.why));
    unverified.push(std::move(item));
  }
  json.add("not_verified", std::move(unverified)).add("verdict", J::of(report.verdict));
  return json;
}

}  // namespace cavmap
