/*
 * Tests the map as a field in its own right, by central differences on its own mesh. One pass over
 * the inner points gathers two sums, from which the frequency that best fits Ampere's law follows,
 * and the largest and mean square divergence of E. Two marks per point decide what counts: the
 * interpolation mark admits a point to the Ampere sums, and the field mark is needed as well for
 * the divergence. Scaling to relative figures waits until the pass is over, because the largest
 * |E| is known only then.
 */
#include "check/sections/map_physics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "check/sections/table_physics.h"

namespace cavmap {
namespace {

constexpr double per_cm = 100.0;
constexpr double mega = 1e6;

}  // namespace

MapPhysicsFigures map_physics(const MapSubject& subject) {
  const MapMesh& mesh = subject.mesh;
  const MapField& field = subject.field;
  double x_steps = 0.0;
  double y_steps = 0.0;
  for (int n = 0; n + 1 < map_columns; ++n) {
    // Widened before subtracting, the steps add up to last minus first, so dx is the mean step: 39
    // columns over 3.8 cm give 38 steps of 0.1 cm, or 0.001 m.
    x_steps += static_cast<double>(mesh.x[static_cast<std::size_t>(n + 1)]) - mesh.x[static_cast<std::size_t>(n)];
  }
  for (int n = 0; n + 1 < map_rows; ++n) {
    y_steps += static_cast<double>(mesh.y[static_cast<std::size_t>(n + 1)]) - mesh.y[static_cast<std::size_t>(n)];
  }
  const double dx = x_steps / (map_columns - 1) / per_cm;
  const double dy = y_steps / (map_rows - 1) / per_cm;
  const double dz = static_cast<double>(mesh.z_step) / per_cm;
  // Neighbours by their distance in the file's order: the same values the indices name,
  // read through one pointer per point instead of an index worked out per value.
  constexpr std::ptrdiff_t along_x = map_components;
  constexpr std::ptrdiff_t along_y = std::ptrdiff_t{map_columns} * map_components;
  constexpr std::ptrdiff_t along_z = std::ptrdiff_t{points_per_plane} * map_components;
  // The marks hold one entry per point and the values map_components per point, so the two sets of
  // steps must not be mixed.
  constexpr std::ptrdiff_t mark_y = map_columns;
  constexpr std::ptrdiff_t mark_z = points_per_plane;
  // A point with its six neighbours, each marked.
  const auto with_neighbours = [](const unsigned char* mark) {
    return mark[0] && mark[-mark_z] && mark[mark_z] && mark[-mark_y] && mark[mark_y] &&
           mark[-1] && mark[1];
  };
  MapPhysicsFigures figures;
  double curl_dot_field = 0.0;
  double field_squared = 0.0;
  double largest_e = 0.0;
  double worst = -1.0;
  double squares = 0.0;
  enum { EX, EY, EZ, BX, BY, BZ };
  // The border is left out because each point reads one step to both sides in all three
  // directions; starting at 0 would read before the arrays.
  for (int p = 1; p + 1 < map_planes; ++p) {
    for (int j = 1; j + 1 < map_rows; ++j) {
      for (int i = 1; i + 1 < map_columns; ++i) {
        const std::size_t at = MapMesh::point(p, j, i);
        const bool within = with_neighbours(&mesh.interpolated[at]);
        // Across a metal wall the map's E jumps as the table's does: the divergence is
        // taken only where the point and its neighbours lie in cells of nodes with field.
        const bool off_walls = within && with_neighbours(&mesh.in_field[at]);
        // Stays zero for a point that does not count, so such a point cannot displace a real
        // divergence.
        double value = 0.0;
        if (within) {
          const float* v = &field.values[at * map_components];
          const auto f = [v](std::ptrdiff_t step, int c) { return static_cast<double>(v[step + c]); };
          const auto d_dx = [&](int c) { return (f(along_x, c) - f(-along_x, c)) / (2 * dx); };
          const auto d_dy = [&](int c) { return (f(along_y, c) - f(-along_y, c)) / (2 * dy); };
          const auto d_dz = [&](int c) { return (f(along_z, c) - f(-along_z, c)) / (2 * dz); };
          ++figures.points;
          // The curl from the B components, per metre, in the order x, y, z, to be paired with EX,
          // EY, EZ below.
          const double curl[3] = {d_dy(BZ) - d_dz(BY), d_dz(BX) - d_dx(BZ), d_dx(BY) - d_dy(BX)};
          for (int c = 0; c < 3; ++c) {
            const double e = f(0, c) * mega;
            // The two sums a least-squares fit of curl = a E needs, a being curl_dot_field /
            // field_squared. The map's division by EMAX is in both sums alike and cancels.
            curl_dot_field += curl[c] * e;
            field_squared += e * e;
          }
          // Taken over all interpolated inner points, those beside walls included, although the
          // divergence it scales is not.
          largest_e = std::max(largest_e, std::sqrt(f(0, EX) * f(0, EX) + f(0, EY) * f(0, EY) +
                                                    f(0, EZ) * f(0, EZ)));
          if (off_walls) {
            value = d_dx(EX) + d_dy(EY) + d_dz(EZ);
            ++figures.divergence.points;
            squares += value * value;
          }
        }
        // Starting from -1, the first point visited sets the place even if it does not count, so
        // the place always names an inner point of the mesh.
        if (std::fabs(value) > worst) {
          worst = std::fabs(value);
          figures.divergence.at = point_place(mesh, p, j, i);
        }
      }
    }
  }
  // Counted from the whole map, so the border points are in it.
  figures.left_out = static_cast<long>(map_points) - figures.points;
  figures.ampere_mhz = least_squares_frequency(curl_dot_field, field_squared, vacuum_permittivity);
  // A map without E would otherwise divide zero by zero below.
  if (largest_e == 0.0) largest_e = 1.0;
  const double spacing = std::min({dx, dy, dz});
  // Divergence times the smallest step is a field change over one step, and over the largest |E|
  // it has no unit: 5 per metre x 0.001 m / 0.5 = 0.01.
  figures.divergence.largest = worst * spacing / largest_e;
  figures.divergence.rms =
      figures.divergence.points > 0
          ? std::sqrt(squares / static_cast<double>(figures.divergence.points)) * spacing / largest_e
          : 0.0;
  return figures;
}

}  // namespace cavmap
