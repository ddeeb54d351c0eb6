// The cell the tracker builds, in words: each element's phase in the one-map report's
// driving section, and the section of two maps checked as one cell, with its findings and
// its JSON.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "check/report/findings.h"
#include "check/sections/axis_gain.h"
#include "check/sections/cell_pair.h"
#include "json/json_value.h"

namespace cavmap {

// The line that says both conventions of the elements' phases, with w L / c.
std::string elements_convention_line(double join_s_cm, double frequency_mhz);

// The elements' figures at |EMAX| or at the amplitude for the wanted gain (`at` says which);
// `who` names the stretch ("cell", "v = c, cell").
std::string elements_line(const std::string& who, const std::optional<CellElements>& elements,
                          const std::optional<Particle>& particle, const std::string& at);

// The elements' lines of a cell's driving figures (at |EMAX|, then for the wanted gain), after
// the conventions' line when asked for; none without a frequency.
std::vector<std::string> cell_elements_lines(const std::string& who, const DriveFigures& cell,
                                             const TrackingFrequency& frequency,
                                             const std::optional<Particle>& particle,
                                             double wanted_gain_mev, bool with_convention);

// The section's body and its verdict line, unindented, with its findings (judge_pair()).
std::vector<std::string> pair_lines(const CellPairFigures& figures,
                                    const std::vector<Finding>& findings);
// The section as the text prints it after both maps' reports: its title, then its lines
// indented, each ending with a line end.
std::string pair_text(const CellPairFigures& figures, const std::vector<Finding>& findings);

// The elements as the JSON gives them: {"map", "side", "phase_deg", "enters_at_ns",
// "kinetic_mev_in", "gain_mev_in"} in the tracker's order; `up` and `down` are the maps'
// names (null where the cell comes from one map).
JsonValue elements_json(const CellElements& elements, const JsonValue& up, const JsonValue& down);
// A cell's driving figures' elements: {"at_emax": [...], "for_wanted_gain": [...]} parts
// added to its JSON object.
void add_elements_json(JsonValue& cell, const DriveFigures& figures, const JsonValue& up,
                       const JsonValue& down);

// The `pair` object of each of the two maps' JSON: `with` the other map's name; its findings'
// causes and, parallel to them, their codes.
JsonValue pair_json(const CellPairFigures& figures, const std::vector<Finding>& findings,
                    const std::string& with);

}  // namespace cavmap
