// The particle's name, and why a figure is missing or off, in the report's words: the
// tracking's reasons and the faults a frequency suspects, which the sections give as values (why the cell is left out
// is said with the table's shape, shape_lines.h).
#pragma once

#include <string>

#include "check/numerics/axis_tracking.h"
#include "check/sections/table_physics.h"

namespace cavmap {

// "+e", "-e", "+2e", "-3e".
std::string charge_text(int charge);

// "2.5 MeV protons", "0.2 MeV electrons", "2.5 MeV H- ions", "2.5 MeV particles of rest
// energy 1875.6 MeV" (charge +e, said beside it), "2.5 MeV particles of rest energy 3727.379
// MeV and charge +2e"; from rest (0 MeV): "electrons from rest"; without an energy:
// "electrons at v = c".
std::string particle_text(const Particle& particle);

// "it needs more than 2000000 steps", "the particle stops or turns back in the map at every
// phase", ...; empty for a figure that is there.
std::string no_figure_text(const NoFigure& why);

// "lengths in mm read as cm", "a stated frequency ten times too high", ...
std::string suspected_fault_text(SuspectedFault fault);
// Each joined by ", or ".
std::string suspected_faults_text(const std::vector<SuspectedFault>& faults);

}  // namespace cavmap
