// Section 1: the map against the map this program makes from the table, point for point
// within XAPER; when they differ, the side and offset the map does match, if one does.
#pragma once

#include <optional>
#include <string>

#include "check/inputs/map_subject.h"

namespace cavmap {

// Where a map point lies: its indices (file order) and coordinates (cm).
struct PointPlace {
  int plane = 0;
  int row = 0;
  int column = 0;
  double x_cm = 0.0;
  double y_cm = 0.0;
  double z_cm = 0.0;
  double r_cm = 0.0;
};
PointPlace point_place(const MapMesh& mesh, int plane, int row, int column);

struct LargestDifference {
  double largest = 0.0;  // of EMAX for E, of the largest |B| for B
  std::string component;
  double map = 0.0;
  double table = 0.0;
  PointPlace at;
};

struct SettingMatch {
  int side = -1;
  double offset_cm = 0.0;
};

struct FaithfulnessFigures {
  long points = 0;  // within XAPER
  LargestDifference e;
  LargestDifference b;
  double largest_b = 0.0;  // the largest |BX| or |BY| the table's map has within XAPER
  bool other_settings_tried = false;
  std::optional<SettingMatch> matches;  // the side and offset the map does match
};

// The map laid out for a side and offset (as lay_out_map), with how faithfully `field`
// holds what the conversion makes there, compared plane by plane as it is made.
struct FaithfulLayout {
  MeshMade made;
  FaithfulnessFigures figures;  // when the mesh is made
};
FaithfulLayout lay_out_faithfully(const MapField& field, const CheckedTable& table, int side,
                                  float offset);
bool faithful(const FaithfulnessFigures& figures, double limit);
// Tried: the other side with the offset checked, then, with an offset checked, each side
// with none. A wrong side or a forgotten offset is the common slip; any other mismatch
// (another table, a map changed by hand) matches none of them.
std::optional<SettingMatch> matching_setting(const MapSubject& subject, double limit);

}  // namespace cavmap
