#include "grid/interp_kernel.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "grid/cell.h"
#include "grid/interp_model.h"
#include "grid/random_mesh.h"

namespace cavmap {
namespace {

constexpr float infinity = std::numeric_limits<float>::infinity();

// The same bits, or both not-a-number. When two not-a-numbers of different sign meet in one
// operation (a zero spacing with a not-a-number coordinate), which of them comes out follows
// the order of the operands in the instruction, which the compiler picks for each product;
// INTERP itself may give either, so only the finite and infinite results are held to the bit.
bool same(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) ||
         (std::isnan(a) && std::isnan(b));
}

std::vector<FusedMultiplyAdd> kernels() {
  std::vector<FusedMultiplyAdd> kinds{FusedMultiplyAdd::portable};
  if (hardware_fma_available()) kinds.push_back(FusedMultiplyAdd::hardware);
  return kinds;
}

const char* name_of(FusedMultiplyAdd kind) {
  return kind == FusedMultiplyAdd::portable ? "portable" : "hardware";
}

// Runs every kernel on the radii at one z and compares each point with INTERP placed as the
// construction loop places it: the same bits in all three components and the same clamped
// cell. Reports at most a few points per call.
void expect_kernels_match_interp(FieldGrid& grid, const std::vector<float>& radii, float Z,
                                 const std::string& story,
                                 const std::vector<FusedMultiplyAdd>& kinds = kernels()) {
  Index& index = grid.INDEX;
  std::vector<RadialPlace> radial;
  for (const float R : radii) radial.push_back(radial_place(index, R));
  const LongitudinalPlace along = longitudinal_place(index, Z);
  NodeLines nodes(radial);
  nodes.load(grid, along.K);

  for (const FusedMultiplyAdd kind : kinds) {
    std::vector<CylindricalField> fields(radii.size());
    interpolate_points(nodes, along, radial, fields, kind);
    int reported = 0;
    for (std::size_t n = 0; n < radii.size() && reported < 3; ++n) {
      index.LCELL = radial_cell(index, radii[n]);
      index.KCELL = longitudinal_cell(index, Z);
      const CylindricalField expected = INTERP(grid, radii[n], Z);
      const CylindricalField& got = fields[n];
      if (!same(got.F1, expected.F1) || !same(got.F2, expected.F2) || !same(got.F3, expected.F3) ||
          radial[n].L != index.LCELL || along.K != index.KCELL) {
        ++reported;
        ADD_FAILURE() << story << ", " << name_of(kind) << " kernel, R " << radii[n] << " Z " << Z
                      << ": got " << got.F1 << " " << got.F2 << " " << got.F3 << " in cell "
                      << radial[n].L << "," << along.K << "; INTERP gives " << expected.F1 << " "
                      << expected.F2 << " " << expected.F3 << " in cell " << index.LCELL << ","
                      << index.KCELL;
      }
    }
  }
}

// The kernel a run takes on this processor runs here, and gives INTERP's bits: a choice of
// the hardware kernel where the instruction is missing would end the test program.
TEST(InterpKernel, KernelARunTakesGivesInterpsBits) {
  test::RandomDraws draws(3);
  FieldGrid grid;
  test::draw_mesh_bounds(grid.INDEX, draws, 0, 8);
  test::draw_nodes(grid, draws, 1.0f);
  const Index& index = grid.INDEX;
  std::vector<float> radii;
  for (std::int32_t L = index.LMIN; L <= index.LMAX; ++L) {
    radii.push_back(index.RMIN + (static_cast<float>(L - index.LMIN) + 0.375f) * index.DR);
  }
  const float Z = index.ZMIN + 0.625f * index.DZ;
  expect_kernels_match_interp(grid, radii, Z, "the run's kernel", {best_fused_multiply_add()});
}

// Random meshes, nodes of every size and sign, and points in, around and far from the region
// in use: fractions outside 0..1, cells clamped from both sides, the last lines.
TEST(InterpKernel, EveryKernelMatchesInterpOnRandomCells) {
  test::RandomDraws draws(8);
  for (int mesh = 0; mesh < 150; ++mesh) {
    FieldGrid grid;
    Index& index = grid.INDEX;
    test::draw_mesh_bounds(index, draws, mesh, 8);
    const float scale = std::ldexp(1.0f, draws.integer(-20, 20));
    test::draw_nodes(grid, draws, scale);
    const float r_span = static_cast<float>(index.LMAX - index.LMIN + 3) * index.DR;
    const float z_span = static_cast<float>(index.KMAX - index.KMIN + 3) * index.DZ;
    std::vector<float> radii(200);
    for (float& R : radii) R = index.RMIN + draws.uniform(-2.0f * index.DR, r_span);
    for (int plane = 0; plane < 8; ++plane) {
      const float Z = index.ZMIN + draws.uniform(-2.0f * index.DZ, z_span);
      expect_kernels_match_interp(grid, radii, Z, "mesh " + std::to_string(mesh));
      if (HasFailure()) return;
    }
  }
}

// The cases where a kernel that cut a corner would part from INTERP: nodes on and beyond the
// last lines, crossed bounds, cells at and beyond the capacity, saturated and not-a-number
// cells, a zero spacing, and infinite, subnormal and signed-zero nodes.
TEST(InterpKernel, EveryKernelMatchesInterpAtTheEdges) {
  struct Mesh {
    const char* story;
    std::int32_t LMIN, LMAX, KMIN, KMAX;
    float DR, DZ;
  };
  const Mesh meshes[] = {
      {"ordinary", 1, 6, 1, 6, 0.5f, 0.25f},
      {"single radial line", 3, 3, 1, 6, 0.5f, 0.25f},
      {"single longitudinal line", 1, 6, 4, 4, 0.5f, 0.25f},
      {"crossed bounds", 5, 2, 6, 3, 0.5f, 0.25f},
      {"up to the capacity", NRMP - 4, NRMP, NZMP - 4, NZMP, 0.5f, 0.25f},
      {"beyond the capacity", NRMP - 2, NRMP + 3, NZMP - 2, NZMP + 3, 0.5f, 0.25f},
      {"from line 0", 0, 4, 0, 4, 0.5f, 0.25f},
      {"zero radial spacing", 1, 6, 1, 6, 0.0f, 0.25f},
      {"zero longitudinal spacing", 1, 6, 1, 6, 0.5f, 0.0f},
  };
  const float specials[] = {
      infinity, -infinity, -0.0f, 0.0f, std::numeric_limits<float>::denorm_min(), 1.0f, 3.0f};
  for (const Mesh& m : meshes) {
    FieldGrid grid;
    Index& index = grid.INDEX;
    index.LMIN = m.LMIN;
    index.LMAX = m.LMAX;
    index.KMIN = m.KMIN;
    index.KMAX = m.KMAX;
    index.RMIN = 0.0f;
    index.DR = m.DR;
    index.ZMIN = -1.0f;
    index.DZ = m.DZ;
    int n = 0;
    for (Plane plane : {Plane::ER, Plane::EZ, Plane::HPHI})
      for (std::int32_t K = 1; K <= NZMP; ++K)
        for (std::int32_t L = 1; L <= NRMP; ++L, ++n)
          grid.set_node(plane, L, K,
                        n % 97 == 0 ? specials[n % 7] : 0.1f * static_cast<float>(n % 13));

    // Radii on every grid line and a quarter, a half and three quarters past it, below the
    // first and beyond the last, and far off the grid in both directions.
    std::vector<float> radii{-1e30f, -1.0f,    1e10f,
                             1e30f,  infinity, std::numeric_limits<float>::quiet_NaN()};
    const float spacing = m.DR == 0.0f ? 0.5f : m.DR;
    for (std::int32_t line = -2; line <= m.LMAX - m.LMIN + 3; ++line)
      for (const float part : {0.0f, 0.25f, 0.5f, 0.75f})
        radii.push_back((static_cast<float>(line) + part) * spacing);
    const float z_spacing = m.DZ == 0.0f ? 0.25f : m.DZ;
    for (std::int32_t line = -2; line <= m.KMAX - m.KMIN + 3; ++line)
      for (const float part : {0.0f, 0.5f})
        expect_kernels_match_interp(grid, radii,
                                    -1.0f + (static_cast<float>(line) + part) * z_spacing, m.story);
    for (const float Z : {-1e30f, 1e30f, infinity, std::numeric_limits<float>::quiet_NaN()})
      expect_kernels_match_interp(grid, radii, Z, m.story);
  }
}

}  // namespace
}  // namespace cavmap
