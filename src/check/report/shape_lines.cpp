/*
 * Puts a table's shape into words, JSON and a short summary. shape_of_table gathers the table's
 * grid and fields and hands them to table_shape for the analysis; the other functions only format
 * the resulting TableShape and decide nothing about the field themselves. Places are kept as the
 * table's z and turned into the map's s as they are written, which takes the z of the map's first
 * and last planes. cell_reason_text answers with an empty string when the table is one half of a
 * cell, and shape_lines picks its closing line by that.
 */
#include "check/report/shape_lines.h"

#include <algorithm>
#include <cmath>

#include "check/numerics/text_format.h"
#include "check/sections/axis_gain.h"

namespace cavmap {
namespace {

// These words go into both the JSON's z_min and the one-line summary, so changing one changes both
// outputs. Any kind other than the two named reads "neither".
const char* kind_word(ZMinKind kind) {
  switch (kind) {
    case ZMinKind::mid_plane: return "mid-plane";
    case ZMinKind::wall: return "wall";
    default: return "neither";
  }
}

}  // namespace

// Nothing of the map goes in, only the table and XAPER, so the shape is the same for whichever
// side's map is being reported.
TableShape shape_of_table(const CheckedTable& table, double xaper_cm) {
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

std::string s_and_z(double first_plane_z_cm, double last_plane_z_cm, double z_cm) {
  double s = s_of_table_z(first_plane_z_cm, last_plane_z_cm, z_cm);
  // A place at the map's first plane given by the table's z in double differs from the
  // plane's single-precision z by a rounding of the length.
  const double length = std::fabs(last_plane_z_cm - first_plane_z_cm);
  // The tolerance is 1e-6 cm for maps up to 1 cm long and 1e-6 of the length beyond that: on a 50
  // cm map an |s| below 5e-5 cm is written as 0. It also keeps a tiny negative s from being
  // printed. Only s is changed; z is written as it was given.
  if (std::fabs(s) < 1e-6 * std::max(1.0, length)) s = 0.0;
  return place_text(s, z_cm, 6);
}

// The mesh must hold at least one plane, since its first and last are read without a test.
std::string s_and_z(const MapMesh& mesh, double z_cm) {
  return s_and_z(mesh.z.front(), mesh.z.back(), z_cm);
}

std::string radial_run_text(const RadialRun& run) {
  // Equal ends mean the run is a single radius, so it is written as one place instead of a range.
  if (run.first_r_cm == run.last_r_cm) return "at r = " + format_number("%.4g", run.first_r_cm) + " cm";
  return "from r = " + format_number("%.4g", run.first_r_cm) + " to " + format_number("%.4g", run.last_r_cm) + " cm";
}

// Gives one reason only, the one shape.obstacle() settles on, even where the table would fail on
// several counts. The two plane positions serve just the sign_change case, which has to write a
// place as s.
std::string cell_reason_text(const TableShape& shape, double first_plane_z_cm,
                             double last_plane_z_cm) {
  switch (shape.obstacle()) {
    case HalfCellObstacle::whole_cell:
      return std::string("the table holds a whole cell (its on-axis Ez is ") +
             (shape.whole_cell_kind == WholeCellKind::symmetric ? "symmetric" : "antisymmetric") +
             " about z = " + format_number("%.6g", shape.whole_cell_mid_z_cm) +
             " cm): the map is the whole structure, and its mirror image makes no cell of it";
    case HalfCellObstacle::z_min_wall:
      return "the table's z min is a metal wall, not the mid-plane of a cell";
    case HalfCellObstacle::z_min_not_mirror:
      return "the field is not mirror-symmetric about the table's z min, so the map and its "
             "mirror image make no cell";
    case HalfCellObstacle::sign_change:
      // The optional is dereferenced without a test, so this relies on obstacle() giving
      // sign_change only when sign_change_z_cm is set.
      return "the on-axis Ez changes sign at " +
             s_and_z(first_plane_z_cm, last_plane_z_cm, *shape.sign_change_z_cm) +
             ": the table is a structure of its own, not one half of a cell";
    case HalfCellObstacle::none:
      // Leaves the switch for the empty string below, which shape_lines reads as "this is one half
      // of a cell".
      break;
  }
  return "";
}

std::string cell_reason_text(const TableShape& shape, const MapMesh& mesh) {
  return cell_reason_text(shape, mesh.z.front(), mesh.z.back());
}

// Returns nine lines whichever branches are taken, since each step below adds exactly one: the
// assumption, the map's extent, z min, whole cell, peak, sign, axis, bore and the conclusion. A
// new branch should add its one line as well, to keep the order steady.
std::vector<std::string> shape_lines(const TableShape& shape, const MapMesh& mesh,
                                     const CheckedTable& table) {
  const double z_min = table.ZMIN();
  const double z_max = table.ZMAX();
  // One plane is widened first so that the subtraction is done in double, and fabs keeps the
  // length positive when z falls from the first plane to the last.
  const double length = std::fabs(static_cast<double>(mesh.z.back()) - mesh.z.front());
  std::vector<std::string> lines;
  lines.push_back("the conversion takes the table to hold one half of a cell, its mid-plane at the "
                  "table's z min (" + format_number("%.6g", z_min) + " cm), its other end at z max (" +
                  format_number("%.6g", z_max) + " cm): side -1 is that half as the table holds it, side 1 "
                  "its mirror image upstream of the mid-plane");
  lines.push_back("this map (side " + std::to_string(mesh.side) + ") runs from s = 0 at table z = " +
                  format_number("%.6g", mesh.z.front()) + " cm to s = " + format_number("%.6g", length) +
                  " cm at table z = " + format_number("%.6g", mesh.z.back()) +
                  " cm; every z below is this s, the table's z in parentheses");
  // Built ahead of the switch because the mid-plane and the "neither" lines both quote the
  // measured figures beside their thresholds; the wall line quotes its runs along r instead.
  const std::string thresholds = "thresholds " + format_number("%g", kMirrorErFraction) +
                                 " of |EMAX| for |Er| at every node of z min inside the bore, " +
                                 format_number("%g", kMirrorSlopeFraction) + " of its steepest for the slope";
  const std::string figures = "|Er| up to " + format_number("%.3g", shape.z_min_er_fraction) +
                              " of |EMAX| inside the bore, on-axis |dEz/dz| " +
                              format_number("%.3g", shape.z_min_slope_fraction) + " of its steepest";
  switch (shape.z_min_kind) {
    case ZMinKind::mid_plane:
      lines.push_back("the table's z min is a plane the field is mirror-symmetric about (" + figures +
                      "; " + thresholds + "); in the field alone a mirror plane and a metal end "
                      "wall the table does not mark look alike");
      break;
    // The braces are needed: without them the jump to the default label would cross the
    // initialization of runs, which does not compile.
    case ZMinKind::wall: {
      // Said from what its nodes show: the runs along r without field and with it.
      std::string runs;
      for (std::size_t n = 0; n < shape.z_min_runs.size(); ++n) {
        const RadialRun& run = shape.z_min_runs[n];
        // The first run gets no separator, the last gets " and " and those between get ", ", so
        // three runs read "A, B and C". Testing n == 0 first keeps a lone run, which is also the
        // last, from starting with " and ".
        runs += std::string(n == 0                             ? ""
                            : n + 1 == shape.z_min_runs.size() ? " and "
                                                               : ", ") +
                (run.with_field ? "field " : "no field ") + radial_run_text(run);
      }
      lines.push_back("the table's z min is a metal wall: its nodes carry " + runs);
      break;
    }
    default:
      lines.push_back("the table's z min is neither a mirror plane of the field nor a metal wall (" +
                      figures + "; " + thresholds + ")");
  }
  // With no whole cell both deviations are shown, as neither was within the threshold; otherwise
  // only the one belonging to the symmetry found is given.
  if (shape.whole_cell_kind == WholeCellKind::none) {
    lines.push_back("no whole cell: the on-axis Ez is neither symmetric (" +
                    format_number("%.3g", shape.symmetry_deviation) + ") nor antisymmetric (" +
                    format_number("%.3g", shape.antisymmetry_deviation) + ") about the middle of the z range, "
                    "of |EMAX|, threshold " + format_number("%g", kWholeCellFraction));
  } else {
    const bool symmetric = shape.whole_cell_kind == WholeCellKind::symmetric;
    lines.push_back(std::string("a whole cell: the on-axis Ez is ") +
                    (symmetric ? "symmetric" : "antisymmetric (it changes sign)") + " about " +
                    s_and_z(mesh, shape.whole_cell_mid_z_cm) + ", within " +
                    format_number("%.3g", symmetric ? shape.symmetry_deviation : shape.antisymmetry_deviation) +
                    " of |EMAX| (threshold " + format_number("%g", kWholeCellFraction) +
                    "): the map is the whole structure, not one half of it");
  }
  lines.push_back("on-axis peak: Ez " + format_number("%.7g", shape.peak_ez) + " MV/m at " +
                  s_and_z(mesh, shape.peak_z_cm));
  // Quoted whether or not a sign change was found, so the reader can see how far the figure lies
  // from the threshold in either case.
  const std::string opposite = format_number("%.3g", shape.opposite_fraction) +
                               " of |EMAX| with the sign opposite to EMAX's (threshold " +
                               format_number("%g", kSignChangeFraction) + ")";
  lines.push_back(shape.sign_change_z_cm
                      ? "the on-axis Ez changes sign at " + s_and_z(mesh, *shape.sign_change_z_cm) +
                            ": it reaches " + opposite
                      : "the on-axis Ez keeps EMAX's sign: it reaches " + opposite);
  if (shape.axis_in_metal.empty()) {
    lines.push_back("the axis carries field along the whole table");
  } else {
    std::string runs;
    for (const AxisMetalRun& run : shape.axis_in_metal) {
      runs += (runs.empty() ? "" : ", ") + std::string("from ") + s_and_z(mesh, run.first_z_cm) +
              " to " + s_and_z(mesh, run.last_z_cm);
    }
    std::string averaged;
    // axis_field_part holds distances from the table's z min, not z itself, so z min is added
    // before s_and_z: with z min at 50 cm, a from_cm of 3.2 is the place z = 53.2 cm. Without a
    // part, averaged stays empty and the line ends after the metal runs.
    if (shape.axis_field_part) {
      const double z_min_cm = table.ZMIN();
      averaged = "; V0 and E0 are over the part of the axis that carries field, from " +
                 s_and_z(mesh, z_min_cm + shape.axis_field_part->from_cm) + " to " +
                 s_and_z(mesh, z_min_cm + shape.axis_field_part->to_cm) +
                 " (the tracking runs through the whole map)";
    }
    lines.push_back("the axis runs through metal (on-axis nodes without field) " + runs +
                    ": the on-axis figures are those of the field that remains" + averaged);
  }
  // bore_cm has two meanings, told apart by bore_from_metal: a radius found from the nodes, or
  // XAPER standing in for it. Code that uses the value has to look at the flag to know which it
  // has.
  lines.push_back(shape.bore_from_metal
                      ? "bore: r = " + format_number("%.4g", shape.bore_cm) +
                            " cm, the smallest r > 0 of a node without field at a z where the "
                            "on-axis node carries field"
                      : std::string(shape.axis_in_metal.empty()
                                        ? "bore: no node without field off the axis"
                                        : "bore: no node without field off the axis at a z "
                                          "where the on-axis node carries field") +
                            "; XAPER, " + format_number("%.4g", shape.bore_cm) + " cm, stands for it");
  const std::string reason = cell_reason_text(shape, mesh);
  lines.push_back(reason.empty() ? "so the table is one half of a cell, as the conversion assumes: "
                                   "section 7 gives the cell's figures too"
                                 : "so the table is not one half of a cell: " + reason);
  return lines;
}

// Each key is added in every case, with a default JsonValue where there is nothing to give, so the
// set of keys does not depend on the shape. Places are the table's z, except the two keys ending
// in _s_cm, which hold the map's s and do not go through the snap to 0 in s_and_z, and
// axis_field_part_from_z_min_cm.
JsonValue shape_json(const TableShape& shape, const MapMesh& mesh) {
  JsonValue json = JsonValue::object();
  json.add("z_min", JsonValue::of(kind_word(shape.z_min_kind)))
      .add("z_min_er_of_emax", JsonValue::of(shape.z_min_er_fraction))
      .add("z_min_slope_of_steepest", JsonValue::of(shape.z_min_slope_fraction));
  if (shape.whole_cell_kind == WholeCellKind::none) {
    json.add("whole_cell_mid_cm", JsonValue{}).add("whole_cell_kind", JsonValue{});
  } else {
    json.add("whole_cell_mid_cm", JsonValue::of(shape.whole_cell_mid_z_cm))
        .add("whole_cell_kind", JsonValue::of(shape.whole_cell_kind == WholeCellKind::symmetric
                                          ? "symmetric"
                                          : "antisymmetric"));
  }
  json.add("symmetry_deviation", JsonValue::of(shape.symmetry_deviation))
      .add("antisymmetry_deviation", JsonValue::of(shape.antisymmetry_deviation));
  if (shape.axis_in_metal.empty()) {
    json.add("axis_in_metal_cm", JsonValue{});
  } else {
    JsonValue extent = JsonValue::array();
    // Spans from the start of the first run to the end of the last, including any stretch with
    // field between them: runs of 0 to 1 cm and 4 to 5 cm give 0 to 5. This needs the runs to be
    // in order along z; the separate runs follow under axis_in_metal_runs_cm.
    extent.push(JsonValue::of(shape.axis_in_metal.front().first_z_cm))
        .push(JsonValue::of(shape.axis_in_metal.back().last_z_cm));
    json.add("axis_in_metal_cm", std::move(extent));
  }
  JsonValue runs = JsonValue::array();
  for (const AxisMetalRun& run : shape.axis_in_metal) {
    JsonValue pair = JsonValue::array();
    pair.push(JsonValue::of(run.first_z_cm)).push(JsonValue::of(run.last_z_cm));
    runs.push(std::move(pair));
  }
  // With no metal on the axis this is an empty array, whereas axis_in_metal_cm is then a default
  // value and not an array.
  json.add("axis_in_metal_runs_cm", std::move(runs))
      .add("peak_cm", JsonValue::of(shape.peak_z_cm))
      .add("peak_s_cm", JsonValue::of(s_of_table_z(mesh, shape.peak_z_cm)))
      .add("peak_ez_mv_per_m", JsonValue::of(shape.peak_ez))
      .add("bore_cm", JsonValue::of(shape.bore_cm))
      .add("bore_from_metal", JsonValue::of(shape.bore_from_metal));
  JsonValue z_min_runs = JsonValue::array();
  for (const RadialRun& run : shape.z_min_runs) {
    JsonValue item = JsonValue::object();
    item.add("from_r_cm", JsonValue::of(run.first_r_cm))
        .add("to_r_cm", JsonValue::of(run.last_r_cm))
        .add("with_field", JsonValue::of(run.with_field));
    z_min_runs.push(std::move(item));
  }
  json.add("z_min_radial_runs", std::move(z_min_runs))
      .add("z_min_er_threshold", JsonValue::of(kMirrorErFraction))
      .add("z_min_slope_threshold", JsonValue::of(kMirrorSlopeFraction))
      .add("opposite_ez_of_emax", JsonValue::of(shape.opposite_fraction))
      .add("sign_change_threshold", JsonValue::of(kSignChangeFraction))
      .add("sign_change_cm", shape.sign_change_z_cm ? JsonValue::of(*shape.sign_change_z_cm) : JsonValue{})
      .add("sign_change_s_cm",
           shape.sign_change_z_cm ? JsonValue::of(s_of_table_z(mesh, *shape.sign_change_z_cm)) : JsonValue{});
  // Stays a default value unless the shape has a field part. The two numbers are written as held,
  // measured from the table's z min, unlike in shape_lines where z min is added.
  JsonValue part;
  if (shape.axis_field_part) {
    part = JsonValue::array();
    part.push(JsonValue::of(shape.axis_field_part->from_cm)).push(JsonValue::of(shape.axis_field_part->to_cm));
  }
  json.add("axis_field_part_from_z_min_cm", std::move(part))
      .add("half_cell", JsonValue::of(shape.half_cell()));
  return json;
}

std::string shape_summary(const TableShape& shape) {
  std::string text;
  // The whole-cell kind is asked first, so an antisymmetric cell, whose Ez also changes sign, is
  // named as a cell and not as a structure.
  if (shape.whole_cell_kind != WholeCellKind::none) {
    text = shape.whole_cell_kind == WholeCellKind::symmetric ? "whole cell (symmetric)"
                                                             : "whole cell (antisymmetric)";
  } else if (shape.half_cell()) {
    text = "half cell";
  } else if (shape.obstacle() == HalfCellObstacle::sign_change) {
    text = "structure (Ez changes sign)";
  } else {
    // What is left is named by the kind of its z min, for example "z min wall".
    text = std::string("z min ") + kind_word(shape.z_min_kind);
  }
  // Metal on the axis is independent of the kind chosen above, so it is appended to any of them,
  // as in "half cell; axis in metal".
  if (!shape.axis_in_metal.empty()) text += "; axis in metal";
  return text;
}

}  // namespace cavmap
