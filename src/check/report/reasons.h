// Why a figure is missing or off, in the report's words: the tracking's and the cell's
// reasons and the faults a frequency suspects, which the sections give as values.
#pragma once

#include <string>

#include "check/numerics/axis_tracking.h"
#include "check/sections/axis_gain.h"
#include "check/sections/table_physics.h"
#include "check/sections/table_shape.h"

namespace cavmap {

// "it needs more than 2000000 steps", "the particle stops or turns back in the map at every
// phase", ...; empty for a figure that is there.
std::string no_figure_text(const NoFigure& why);

// "the table's z min is a metal wall, not the mid-plane of a cell", ...; empty where the
// table is one half of a cell.
std::string cell_left_out_text(CellLeftOut left_out, const TableShape& shape);

// "lengths in mm read as cm", "a stated frequency ten times too high", ...
std::string suspected_fault_text(SuspectedFault fault);
// Each joined by ", or ".
std::string suspected_faults_text(const std::vector<SuspectedFault>& faults);

}  // namespace cavmap
