// Section 6: the map as the tracker sees it. A tracker reads the map linearly between its
// points, in x, y and z; here the map read that way is compared with the table at the
// table's own nodes inside the mapped region, each from eight azimuths: how much of the
// table's field the 39 x 39 x 99 points carry.
#pragma once

#include <optional>
#include <string>

#include "check/inputs/map_subject.h"
#include "check/numerics/physical_constants.h"

namespace cavmap {

inline constexpr int tracker_azimuths = 8;

struct TrackerLargest {
  double largest = 0.0;  // of EMAX
  std::string component;  // "Er", "Ez" or "H"
  double r_cm = 0.0;
  double z_cm = 0.0;
  double azimuth_deg = 0.0;
  double map = 0.0;
  double table = 0.0;
  bool last_plane = false;  // where the map holds node values along r
};

struct TrackerAxis {
  double largest = 0.0;
  double z_cm = 0.0;
  double map = 0.0;
  double table = 0.0;
};

struct TrackerViewFigures {
  long nodes = 0;          // compared (with field)
  long without_field = 0;  // left out
  long outside = 0;        // node and azimuth beyond the rows, which the offset moves
  int azimuths = tracker_azimuths;
  double rms = 0.0;  // over every node within XAPER, shown, not judged
  std::optional<TrackerLargest> largest;
  // Within the beam radius: the figures judged.
  double beam_radius_cm = 0.0;
  bool beam_below_radius = false;  // r < the radius (a bore of metal), else r up to it
  long beam_nodes = 0;  // with field, within the beam radius
  double rms_beam = 0.0;
  std::optional<TrackerLargest> largest_beam;
  std::optional<TrackerAxis> axis;
};

// The beam region: the nodes with r below beam_radius_cm where below_radius (the line at a
// bore of metal meets the metal), else up to it.
TrackerViewFigures tracker_view(const MapSubject& subject, double beam_radius_cm,
                                bool below_radius = false);

}  // namespace cavmap
