// The report's first lines: what the conversion assumes of the table (one half of a cell,
// its mid-plane at the table's z min) and what the table is (table_shape.h), every place
// given as the map's coordinate s with the table's z in parentheses.
#pragma once

#include <string>
#include <vector>

#include "check/inputs/map_subject.h"
#include "check/sections/table_shape.h"
#include "json/json_value.h"

namespace cavmap {

// The table's shape, from its nodes as the check holds them.
TableShape shape_of_table(const CheckedTable& table, double xaper_cm);

std::vector<std::string> shape_lines(const TableShape& shape, const MapMesh& mesh,
                                     const CheckedTable& table);

// The key table_shape of --json.
JsonValue shape_json(const TableShape& shape, const MapMesh& mesh);

// "s = 3.2 cm (table z = 53.2 cm)", s from the map's first plane (its table z, and its last
// plane's) or from the map's mesh.
std::string s_and_z(double first_plane_z_cm, double last_plane_z_cm, double z_cm);
std::string s_and_z(const MapMesh& mesh, double z_cm);

// Why the table is not one half of a cell (shape.obstacle(), in a few words); empty when it
// is. The report gives it where the cell is left out.
std::string cell_reason_text(const TableShape& shape, double first_plane_z_cm,
                             double last_plane_z_cm);
std::string cell_reason_text(const TableShape& shape, const MapMesh& mesh);

// "from r = 0 to 2.94 cm", "at r = 0 cm"
std::string radial_run_text(const RadialRun& run);

// A one-line summary for a summary of many maps: "half cell", "whole cell (antisymmetric)",
// "z min wall", "z min neither", "structure (Ez changes sign)", with "; axis in metal" where it
// runs through metal.
std::string shape_summary(const TableShape& shape);

}  // namespace cavmap
