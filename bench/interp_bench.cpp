// The interpolation of the construction loop, per map point: one plane of 39 x 39 points on
// a grid of the bundled sample's size (41 x 161 nodes), with both kernels where the
// processor has the fused multiply-add instruction, and the single-point INTERP for
// comparison.
//
//   cmake --build <build> --target cavmap_bench
//   <build>/bench/cavmap_bench --benchmark_filter=Interp
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "grid/cell.h"
#include "grid/field_grid.h"
#include "grid/interp_kernel.h"
#include "grid/interp_model.h"

namespace cavmap {
namespace {

constexpr int side = 39;
constexpr int points_per_plane = side * side;

// A smooth field on 41 radial and 161 longitudinal lines, 0.15 cm and 0.04 cm apart.
struct Setup {
  Setup() {
    Index& index = grid.INDEX;
    index.LMIN = 1;
    index.LMAX = 41;
    index.KMIN = 1;
    index.KMAX = 161;
    index.DR = 0.15f;
    index.DZ = 0.04f;
    for (std::int32_t K = 1; K <= 161; ++K) {
      for (std::int32_t L = 1; L <= 41; ++L) {
        const float r = 0.15f * static_cast<float>(L - 1);
        const float z = 0.04f * static_cast<float>(K - 1);
        grid.set_node(Plane::ER, L, K, 3.0f * std::sin(0.4f * r) * std::sin(0.5f * z));
        grid.set_node(Plane::EZ, L, K, 20.0f * std::cos(0.4f * r) * std::cos(0.5f * z));
        grid.set_node(Plane::HPHI, L, K, 2.5e4f * std::sin(0.4f * r) * std::cos(0.5f * z));
      }
    }
    for (int row = 0; row < side; ++row) {
      for (int column = 0; column < side; ++column) {
        const float x = -5.7f + 0.3f * static_cast<float>(column);
        const float y = -5.7f + 0.3f * static_cast<float>(row);
        radii.push_back(std::sqrt(x * x + y * y));
      }
    }
    for (const float R : radii) radial.push_back(radial_place(index, R));
  }

  FieldGrid grid;
  std::vector<float> radii;
  std::vector<RadialPlace> radial;
};

const Setup& setup() {
  static const Setup instance;
  return instance;
}

// Time per point: the benchmark's time divided by the points it interpolated.
void count_points(benchmark::State& state) {
  state.counters["per_point"] =
      benchmark::Counter(points_per_plane, benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
}

void BM_InterpolatePlane(benchmark::State& state, FusedMultiplyAdd kind) {
  if (kind == FusedMultiplyAdd::hardware && !hardware_fma_available()) {
    state.SkipWithError("no fused multiply-add instruction on this processor");
    return;
  }
  const Setup& s = setup();
  std::vector<CylindricalField> fields(points_per_plane);
  NodeLines nodes(s.radial);
  float z = 0.0f;
  for (auto _ : state) {
    const LongitudinalPlace along = longitudinal_place(s.grid.INDEX, z);
    nodes.load(s.grid, along.K);
    interpolate_points(nodes, along, s.radial, fields, kind);
    benchmark::DoNotOptimize(fields.data());
    z = z < 6.0f ? z + 0.065f : 0.0f;
  }
  count_points(state);
}
BENCHMARK_CAPTURE(BM_InterpolatePlane, portable, FusedMultiplyAdd::portable);
BENCHMARK_CAPTURE(BM_InterpolatePlane, hardware, FusedMultiplyAdd::hardware);

void BM_InterpOnePointAtATime(benchmark::State& state) {
  Setup s;
  float z = 0.0f;
  for (auto _ : state) {
    for (const float R : s.radii) {
      s.grid.INDEX.LCELL = radial_cell(s.grid.INDEX, R);
      s.grid.INDEX.KCELL = longitudinal_cell(s.grid.INDEX, z);
      benchmark::DoNotOptimize(INTERP(s.grid, R, z));
    }
    z = z < 6.0f ? z + 0.065f : 0.0f;
  }
  count_points(state);
}
BENCHMARK(BM_InterpOnePointAtATime);

}  // namespace
}  // namespace cavmap
