// Section 2: how far the bilinear interpolation of the table lies from an interpolating
// cubic spline through the same nodes (not-a-knot ends, a tensor product in r and z), at the
// map's points within XAPER: the error of interpolating the table linearly at all.
#pragma once

#include <string>

#include "check/inputs/map_subject.h"

namespace cavmap {

struct ResolutionFigures {
  double largest = 0.0;  // of |EMAX| for E, of the largest |H| for H
  std::string component;  // "Er", "Ez" or "H"
  double r_cm = 0.0;
  double z_cm = 0.0;
  double rms = 0.0;
  long points = 0;      // compared
  long near_metal = 0;  // left out: in a cell next to a node without field
};

ResolutionFigures resolution(const MapSubject& subject);

}  // namespace cavmap
