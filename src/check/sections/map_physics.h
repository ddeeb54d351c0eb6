// Section 5: Ampere's law and the divergence of E on the map's own mesh, by central
// differences, the planes in the file's order (the side's, in which the map is a field of
// its own), where a point and its six neighbours interpolate the table.
#pragma once

#include "check/sections/faithfulness.h"
#include "check/inputs/map_subject.h"

namespace cavmap {

struct MapDivergence {
  long points = 0;  // off metal walls
  double largest = 0.0;  // |div E| x spacing / largest |E|
  double rms = 0.0;
  PointPlace at;
};

struct MapPhysicsFigures {
  long points = 0;    // used
  long left_out = 0;  // not interpolated, or on the border
  double ampere_mhz = 0.0;
  MapDivergence divergence;
};

MapPhysicsFigures map_physics(const MapSubject& subject);

}  // namespace cavmap
