// The report as one JSON object for scripts: the same figures as the text, under the keys
// docs/check.md lists.
#pragma once

#include <string>

#include "check/report/report.h"
#include "json/json_value.h"

namespace cavmap {

JsonValue place_json(const PointPlace& place);
JsonValue faithfulness_json(const FaithfulnessFigures& figures);
JsonValue resolution_json(const ResolutionFigures& figures);
JsonValue energy_gain_json(const EnergyGainFigures& figures);
JsonValue table_physics_json(const TablePhysicsFigures& figures);
JsonValue map_physics_json(const MapPhysicsFigures& figures);
JsonValue tracker_view_json(const TrackerViewFigures& figures);
// The report's shape says why the cell is left out, where it is.
JsonValue driving_json(const DrivingFigures& figures, const Report& report);

// The object of a whole report: "map", "table_file", "settings", then the report's own keys.
JsonValue report_json(const Report& report);

}  // namespace cavmap
