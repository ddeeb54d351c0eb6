#include "check/report/shape_lines.h"

#include "check/report/reasons.h"

#include <cmath>

#include "check/sections/axis_gain.h"
#include "check/numerics/text_format.h"

namespace cavmap {
namespace {

std::string g(const char* format, double value) { return format_number(format, value); }

const char* kind_word(ZMinKind kind) {
  switch (kind) {
    case ZMinKind::mid_plane: return "mid-plane";
    case ZMinKind::wall: return "wall";
    default: return "neither";
  }
}

}  // namespace

TableShape shape_of_table(const TableGrid& table, double xaper_cm) {
  TableNodes nodes;
  nodes.nr = table.nr;
  nodes.nz = table.nz;
  nodes.r_first = table.RMIN();
  nodes.dr = table.DR();
  nodes.z_first = table.ZMIN();
  nodes.dz = table.DZ();
  nodes.ez = table.EZ;
  nodes.er = table.ER;
  nodes.h = table.H;
  nodes.emax = table.EMAX();
  nodes.xaper = xaper_cm;
  return table_shape(nodes);
}

std::string s_and_z(const MapMesh& mesh, double z_cm) {
  double s = s_of_table_z(mesh, z_cm);
  if (std::fabs(s) < 1e-6) s = 0.0;
  return "s = " + g("%.6g", s) + " cm (table z = " + g("%.6g", z_cm) + " cm)";
}

std::vector<std::string> shape_lines(const TableShape& shape, const MapMesh& mesh,
                                     const TableGrid& table) {
  const double z_min = table.ZMIN();
  const double z_max = table.ZMAX();
  const double length = std::fabs(static_cast<double>(mesh.z.back()) - mesh.z.front());
  std::vector<std::string> lines;
  lines.push_back("the conversion takes the table to hold one half of a cell, its mid-plane at the "
                  "table's z min (" + g("%.6g", z_min) + " cm), its other end at z max (" +
                  g("%.6g", z_max) + " cm): side -1 is that half as the table holds it, side 1 "
                  "its mirror image upstream of the mid-plane");
  lines.push_back("this map (side " + std::to_string(mesh.side) + ") runs from s = 0 at table z = " +
                  g("%.6g", mesh.z.front()) + " cm to s = " + g("%.6g", length) +
                  " cm at table z = " + g("%.6g", mesh.z.back()) +
                  " cm; every z below is this s, the table's z in parentheses");
  const std::string thresholds = "thresholds " + g("%g", kMirrorErFraction) + " and " +
                                 g("%g", kMirrorSlopeFraction);
  const std::string figures = "|Er| up to " + g("%.3g", shape.z_min_er_fraction) +
                              " of |EMAX| inside the bore, on-axis |dEz/dz| " +
                              g("%.3g", shape.z_min_slope_fraction) + " of its steepest";
  switch (shape.z_min_kind) {
    case ZMinKind::mid_plane:
      lines.push_back("the table's z min is a plane the field is mirror-symmetric about (" + figures +
                      "; " + thresholds + "); in the field alone a mirror plane and a metal end "
                      "wall the table does not mark look alike");
      break;
    case ZMinKind::wall:
      lines.push_back("the table's z min is a metal wall: its nodes from the bore (r = " +
                      g("%.4g", shape.bore_cm) + " cm) outward carry no field");
      break;
    default:
      lines.push_back("the table's z min is neither a mirror plane of the field nor a metal wall (" +
                      figures + "; " + thresholds + ")");
  }
  if (shape.whole_cell_kind == WholeCellKind::none) {
    lines.push_back("no whole cell: the on-axis Ez is neither symmetric (" +
                    g("%.3g", shape.symmetry_deviation) + ") nor antisymmetric (" +
                    g("%.3g", shape.antisymmetry_deviation) + ") about the middle of the z range, "
                    "of |EMAX|, threshold " + g("%g", kWholeCellFraction));
  } else {
    const bool symmetric = shape.whole_cell_kind == WholeCellKind::symmetric;
    lines.push_back(std::string("a whole cell: the on-axis Ez is ") +
                    (symmetric ? "symmetric" : "antisymmetric (it changes sign)") + " about " +
                    s_and_z(mesh, shape.whole_cell_mid_z_cm) + ", within " +
                    g("%.3g", symmetric ? shape.symmetry_deviation : shape.antisymmetry_deviation) +
                    " of |EMAX| (threshold " + g("%g", kWholeCellFraction) +
                    "): the map is the whole structure, not one half of it");
  }
  lines.push_back("on-axis peak: Ez " + g("%.7g", shape.peak_ez) + " MV/m at " +
                  s_and_z(mesh, shape.peak_z_cm));
  if (shape.axis_in_metal.empty()) {
    lines.push_back("the axis carries field along the whole table");
  } else {
    std::string runs;
    for (const AxisMetalRun& run : shape.axis_in_metal) {
      runs += (runs.empty() ? "" : ", ") + std::string("from ") + s_and_z(mesh, run.first_z_cm) +
              " to " + s_and_z(mesh, run.last_z_cm);
    }
    lines.push_back("the axis runs through metal (on-axis nodes without field) " + runs +
                    ": the on-axis figures are those of the field that remains");
  }
  lines.push_back(shape.bore_from_metal
                      ? "bore: r = " + g("%.4g", shape.bore_cm) +
                            " cm, the smallest r > 0 of a node without field"
                      : "bore: no node without field off the axis; XAPER, " +
                            g("%.4g", shape.bore_cm) + " cm, stands for it");
  const std::string reason = cell_left_out_text(not_a_half_cell(shape), shape);
  lines.push_back(reason.empty() ? "so the table is one half of a cell, as the conversion assumes: "
                                   "section 7 gives the cell's figures too"
                                 : "so the table is not one half of a cell: " + reason);
  return lines;
}

JsonValue shape_json(const TableShape& shape, const MapMesh& mesh) {
  using J = JsonValue;
  J json = J::object();
  json.add("z_min", J::of(kind_word(shape.z_min_kind)))
      .add("z_min_er_of_emax", J::of(shape.z_min_er_fraction))
      .add("z_min_slope_of_steepest", J::of(shape.z_min_slope_fraction));
  if (shape.whole_cell_kind == WholeCellKind::none) {
    json.add("whole_cell_mid_cm", J{}).add("whole_cell_kind", J{});
  } else {
    json.add("whole_cell_mid_cm", J::of(shape.whole_cell_mid_z_cm))
        .add("whole_cell_kind", J::of(shape.whole_cell_kind == WholeCellKind::symmetric
                                          ? "symmetric"
                                          : "antisymmetric"));
  }
  json.add("symmetry_deviation", J::of(shape.symmetry_deviation))
      .add("antisymmetry_deviation", J::of(shape.antisymmetry_deviation));
  if (shape.axis_in_metal.empty()) {
    json.add("axis_in_metal_cm", J{});
  } else {
    J extent = J::array();
    extent.push(J::of(shape.axis_in_metal.front().first_z_cm))
        .push(J::of(shape.axis_in_metal.back().last_z_cm));
    json.add("axis_in_metal_cm", std::move(extent));
  }
  J runs = J::array();
  for (const AxisMetalRun& run : shape.axis_in_metal) {
    J pair = J::array();
    pair.push(J::of(run.first_z_cm)).push(J::of(run.last_z_cm));
    runs.push(std::move(pair));
  }
  json.add("axis_in_metal_runs_cm", std::move(runs))
      .add("peak_cm", J::of(shape.peak_z_cm))
      .add("peak_s_cm", J::of(s_of_table_z(mesh, shape.peak_z_cm)))
      .add("peak_ez_mv_per_m", J::of(shape.peak_ez))
      .add("bore_cm", J::of(shape.bore_cm))
      .add("bore_from_metal", J::of(shape.bore_from_metal))
      .add("half_cell", J::of(shape.half_cell()));
  return json;
}

std::string shape_summary(const TableShape& shape) {
  std::string text;
  if (shape.whole_cell_kind != WholeCellKind::none) {
    text = shape.whole_cell_kind == WholeCellKind::symmetric ? "whole cell (symmetric)"
                                                             : "whole cell (antisymmetric)";
  } else if (shape.half_cell()) {
    text = "half cell";
  } else {
    text = std::string("z min ") + kind_word(shape.z_min_kind);
  }
  if (!shape.axis_in_metal.empty()) text += "; axis in metal";
  return text;
}

}  // namespace cavmap
