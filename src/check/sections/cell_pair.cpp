/*
 * Joins the side 1 map (up) and the side -1 map (down) of one half cell into a whole cell and
 * computes its figures. cell_pair measures the jump between the fields on the shared plane,
 * strings the two axis lines together, and tracks the result against the table's line mirrored
 * about the join. It expects two sides that halves_of_one_cell accepts, in that order.
 */
#include "check/sections/cell_pair.h"

#include <cmath>

#include "check/sections/tracker_view.h"

namespace cavmap {
namespace {

// In the order of the six values stored per point in join_plane.
constexpr const char* component_name[6] = {"EX", "EY", "EZ", "BX", "BY", "BZ"};
// H is per MV/m of EMAX, so Z0 H comes out in V/m per MV/m; dividing by 1e6 makes it a plain
// fraction. 1000 A/m per MV/m gives about 0.377.
constexpr double mega = 1e6;

}  // namespace

// A side without a hash pairs with nothing, as its table is unknown. Offsets must be exactly
// equal.
bool halves_of_one_cell(const PairSide& one, const PairSide& other) {
  return !one.table_sha256.empty() && one.table_sha256 == other.table_sha256 &&
         one.offset_cm == other.offset_cm && one.side == -other.side;
}

// With s = 0, 1, 2 in both maps the join is at 2, and the cell gets 0, 1, then 2, 3, 4.
AxisField placed_cell(const AxisField& up, const AxisField& down) {
  AxisField cell = up;
  const double join = up.s_cm.empty() ? 0.0 : up.s_cm.back();
  // The join's plane is in both maps (the table's z min): it is taken once, from the side
  // -1 map, whose EZ there is the same value.
  if (!cell.s_cm.empty() && !down.s_cm.empty()) {
    cell.s_cm.pop_back();
    cell.m.pop_back();
  }
  for (std::size_t i = 0; i < down.s_cm.size(); ++i) {
    cell.s_cm.push_back(join + down.s_cm[i]);
    cell.m.push_back(down.m[i]);
  }
  return cell;
}

// Points are paired by index and placed by up's coordinates, so both planes must lie on the same
// grid.
JoinJump join_jump(const PairSide& up, const PairSide& down) {
  JoinJump jump;
  jump.beam_radius_cm = std::min(up.beam_radius_cm, down.beam_radius_cm);
  const bool below = up.beam_below_radius || down.beam_below_radius;
  const double rounding = 1e-6 * std::max(jump.beam_radius_cm, 1e-6);
  // At radius 1 cm a point at r = 1 counts with the limit 1.000001, but not with 0.999999, used
  // when either beam stays below the radius.
  const double reach = below ? jump.beam_radius_cm - rounding : jump.beam_radius_cm + rounding;
  // H as Z0 H: the electric field of equal force at v = c, of EMAX like the rest.
  const double scale[6] = {1.0,
                           1.0,
                           1.0,
                           impedance_of_free_space / mega,
                           impedance_of_free_space / mega,
                           impedance_of_free_space / mega};
  const std::size_t columns = up.x_cm.size();
  const std::size_t points = up.radius_cm.size();
  // Returns with zero points and no component; it also keeps columns from being a zero divisor
  // below.
  if (up.join_plane.size() != points * 6 || down.join_plane.size() != points * 6 || columns == 0) {
    return jump;
  }
  for (std::size_t p = 0; p < points; ++p) {
    const double r = up.radius_cm[p];
    if (below ? !(r < reach) : !(r <= reach)) continue;
    ++jump.points;
    for (std::size_t c = 0; c < 6; ++c) {
      const double a = up.join_plane[p * 6 + c] * scale[c];
      const double b = down.join_plane[p * 6 + c] * scale[c];
      const double difference = std::fabs(a - b);
      // The empty component lets the first value in, so identical planes still name a place; later
      // ties keep the earlier one.
      if (difference > jump.largest || jump.component.empty()) {
        jump.largest = difference;
        jump.component = component_name[c];
        // x runs fastest: with 5 columns, point 7 is x_cm[2], y_cm[1].
        jump.x_cm = up.x_cm[p % columns];
        jump.y_cm = up.y_cm[p / columns];
        jump.up = a;
        jump.down = b;
      }
    }
  }
  return jump;
}

// Particle, frequency, wanted gain, EMAX and field part are taken from up alone. All trackings
// draw on one budget.
CellPairFigures cell_pair(const PairSide& up, const PairSide& down,
                          std::shared_ptr<StepBudget> budget) {
  if (!budget) budget = std::make_shared<StepBudget>();
  CellPairFigures figures;
  figures.up_map = up.map;
  figures.down_map = down.map;
  figures.join_s_cm = up.lines.map.s_cm.empty() ? 0.0 : up.lines.map.s_cm.back();
  figures.join = join_jump(up, down);
  figures.particle = up.particle;
  figures.frequency = up.frequency;
  figures.wanted_gain_mev = up.wanted_gain_mev;
  const AxisLines cell{placed_cell(up.lines.map, down.lines.map), mirrored_cell(up.lines.table, 1)};
  const double amplitude = std::fabs(up.emax);
  // v = c for the particle's charge (its kind at v = c), +e without one; the particle tracked
  // where it has an energy.
  const std::optional<Particle> v_c =
      up.particle ? std::optional(at_light_speed(up.particle->kind)) : std::nullopt;
  const bool with_energy = up.particle && !up.particle->at_light_speed();
  if (up.frequency.mhz && cell.map.s_cm.size() >= 2 && cell.table.s_cm.size() >= 2) {
    figures.speed_of_light = tracked_pair(cell, amplitude, *up.frequency.mhz, v_c, budget);
    if (with_energy) {
      figures.tracked = tracked_pair(cell, amplitude, *up.frequency.mhz, up.particle, budget);
    }
  }
  figures.drive = drive_figures(cell.map, amplitude, up.frequency, up.particle, up.wanted_gain_mev,
                                up.cell_field_part, budget, figures.join_s_cm);
  // Without an energy, the drive above is already the one at v = c.
  if (with_energy) {
    figures.speed_of_light_drive =
        drive_figures(cell.map, amplitude, up.frequency, v_c, up.wanted_gain_mev,
                      up.cell_field_part, budget, figures.join_s_cm);
  }
  return figures;
}

}  // namespace cavmap
