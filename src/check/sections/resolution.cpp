#include "check/sections/resolution.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "check/numerics/cubic_spline.h"

namespace cavmap {
namespace {

struct Cell {
  int l;
  int k;
  int l1;
  int k1;
  double t;
  double u;
};

// Plain bilinear interpolation of the table: unlike the conversion, the last grid lines are
// interpolated towards too, so this measures the table's spacing, not the conversion's rule
// at its upper edges.
Cell cell_of(const CheckedTable& table, double r, double z) {
  const double r_place = (r - table.RMIN()) / static_cast<double>(table.DR());
  const double z_place = (z - table.ZMIN()) / static_cast<double>(table.DZ());
  Cell cell{};
  cell.l = static_cast<int>(std::clamp(std::floor(r_place), 0.0, std::max(table.nr - 2, 0) * 1.0));
  cell.k = static_cast<int>(std::clamp(std::floor(z_place), 0.0, std::max(table.nz - 2, 0) * 1.0));
  cell.t = r_place - cell.l;
  cell.u = z_place - cell.k;
  cell.l1 = std::min(cell.l + 1, table.nr - 1);
  cell.k1 = std::min(cell.k + 1, table.nz - 1);
  return cell;
}

}  // namespace

ResolutionFigures resolution(const MapSubject& subject) {
  const CheckedTable& table = subject.table;
  const MapMesh& mesh = subject.mesh;
  const int nr = table.nr;
  const int nz = table.nz;
  // The field has a kink at a metal wall, where a spline rings: the nodes next to one
  // without field (in r, in z or diagonally) are marked, and a point in a cell with a
  // marked corner says nothing about the table's spacing.
  std::vector<unsigned char> near(static_cast<std::size_t>(nr) * nz, 0);
  for (int l = 0; l < nr; ++l) {
    for (int k = 0; k < nz; ++k) {
      if (table.carries_field(l, k)) continue;
      for (int dl = -1; dl <= 1; ++dl) {
        for (int dk = -1; dk <= 1; ++dk) {
          const int a = l + dl;
          const int b = k + dk;
          if (a >= 0 && a < nr && b >= 0 && b < nz) near[table.at(a, b)] = 1;
        }
      }
    }
  }
  const double emax = std::fabs(static_cast<double>(table.EMAX()));
  double h_scale = 0.0;
  for (const double h : table.H) h_scale = std::max(h_scale, std::fabs(h));
  if (h_scale == 0.0) h_scale = 1.0;
  const std::vector<double>* planes[3] = {&table.ER, &table.EZ, &table.H};
  const char* names[3] = {"Er", "Ez", "H"};
  const double scales[3] = {emax, emax, h_scale};

  // The spline along z of every radial line, then for each plane of the map one along r
  // through the values those give at the plane's z.
  std::vector<std::vector<CubicSpline>> along_z(3);
  for (int c = 0; c < 3; ++c) {
    for (int l = 0; l < nr; ++l) {
      std::vector<double> values(static_cast<std::size_t>(nz));
      for (int k = 0; k < nz; ++k) values[static_cast<std::size_t>(k)] = (*planes[c])[table.at(l, k)];
      along_z[static_cast<std::size_t>(c)].emplace_back(table.ZMIN(), table.DZ(), std::move(values));
    }
  }
  std::vector<int> within;
  for (int row = 0; row < map_rows; ++row) {
    for (int column = 0; column < map_columns; ++column) {
      if (mesh.within(row, column)) within.push_back(row * map_columns + column);
    }
  }

  // The parts of the bilinear weights and of the spline along r that depend on r alone are
  // the same in every plane, and those along z the same for every point of a plane.
  struct RadialPart {
    double r;
    int l;
    int l1;
    double t;
    CubicSpline::Basis spline;
  };
  std::vector<RadialPart> radial;
  for (const int n : within) {
    const double r = mesh.r[static_cast<std::size_t>(n)];
    const Cell cell = cell_of(table, r, table.ZMIN());
    radial.push_back({r, cell.l, cell.l1, cell.t,
                      CubicSpline::basis(table.RMIN(), table.DR(), static_cast<std::size_t>(nr), r)});
  }

  ResolutionFigures figures;
  double squares = 0.0;
  long count = 0;
  long compared_points = 0;
  double worst[3] = {-1.0, -1.0, -1.0};
  double worst_r[3] = {0, 0, 0};
  double worst_z[3] = {0, 0, 0};
  std::vector<double> values(static_cast<std::size_t>(nr));
  for (int plane = 0; plane < map_planes; ++plane) {
    const double z = mesh.z[static_cast<std::size_t>(plane)];
    const CubicSpline::Basis along = CubicSpline::basis(table.ZMIN(), table.DZ(), static_cast<std::size_t>(nz), z);
    const Cell z_cell = cell_of(table, table.RMIN(), z);
    CubicSpline along_r[3];
    for (int c = 0; c < 3; ++c) {
      for (int l = 0; l < nr; ++l) {
        values[static_cast<std::size_t>(l)] = along_z[static_cast<std::size_t>(c)][static_cast<std::size_t>(l)].at(along);
      }
      along_r[c] = CubicSpline(table.RMIN(), table.DR(), values);
    }
    const std::size_t k0 = static_cast<std::size_t>(z_cell.k);
    const std::size_t k1 = static_cast<std::size_t>(z_cell.k1);
    const double u = z_cell.u;
    for (const RadialPart& point : radial) {
      // The four nodes of the cell and their bilinear weights, shared by the components.
      const std::size_t n00 = table.at(point.l, 0) + k0;
      const std::size_t n10 = table.at(point.l1, 0) + k0;
      const std::size_t n01 = table.at(point.l, 0) + k1;
      const std::size_t n11 = table.at(point.l1, 0) + k1;
      const bool compared = !(near[n00] || near[n10] || near[n01] || near[n11]);
      if (compared) ++compared_points;
      const double t = point.t;
      const double w00 = (1 - t) * (1 - u);
      const double w10 = t * (1 - u);
      const double w01 = (1 - t) * u;
      const double w11 = t * u;
      for (int c = 0; c < 3; ++c) {
        double difference = 0.0;
        if (compared) {
          const std::vector<double>& nodes = *planes[c];
          const double bilinear = w00 * nodes[n00] + w10 * nodes[n10] + w01 * nodes[n01] + w11 * nodes[n11];
          difference = (bilinear - along_r[c].at(point.spline)) / scales[c];
          squares += difference * difference;
          ++count;
        }
        if (std::fabs(difference) > worst[c]) {
          worst[c] = std::fabs(difference);
          worst_r[c] = point.r;
          worst_z[c] = z;
        }
      }
    }
  }
  for (int c = 0; c < 3; ++c) {
    if (c == 0 || worst[c] > figures.largest) {
      figures.largest = worst[c];
      figures.component = names[c];
      figures.r_cm = worst_r[c];
      figures.z_cm = worst_z[c];
    }
  }
  figures.rms = count > 0 ? std::sqrt(squares / static_cast<double>(count)) : 0.0;
  figures.points = compared_points;
  figures.near_metal = static_cast<long>(within.size()) * map_planes - compared_points;
  return figures;
}

}  // namespace cavmap
