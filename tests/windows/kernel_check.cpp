// The fused multiply-adds of the Windows program, run under Wine: the C library's fmaf
// (which the MinGW build replaces) against the processor's own instruction, and each
// interpolation kernel against INTERP on random meshes. Exit status 0 when every result has
// the same bits, 77 where the processor has no fused multiply-add to compare with.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "grid/cell.h"
#include "grid/interp_kernel.h"
#include "grid/interp_model.h"
#include "grid/random_mesh.h"

namespace cavmap {
namespace {

[[gnu::target("fma")]] float instruction_fma(float a, float b, float c) {
  return __builtin_fmaf(a, b, c);
}

// Called through a pointer, so the compiler cannot form it as the instruction.
float (*volatile library_fma)(float, float, float) = [](float a, float b, float c) {
  return std::fma(a, b, c);
};

bool same(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) ||
         (std::isnan(a) && std::isnan(b));
}

// Products whose exact sum with c lies near a midpoint between two floats are where a
// rounding twice goes wrong: c is drawn close to -a * b, and from every exponent.
int check_library_fma() {
  std::mt19937 engine(18);
  std::uniform_int_distribution<std::uint32_t> bits;
  std::uniform_int_distribution<int> exponent(-40, 40);
  int wrong = 0;
  for (int n = 0; n < 3000000; ++n) {
    const float a =
        std::ldexp(1.0f + static_cast<float>(bits(engine) >> 9) * 0x1p-23f, exponent(engine)) *
        (bits(engine) & 1 ? -1.0f : 1.0f);
    const float b =
        std::ldexp(1.0f + static_cast<float>(bits(engine) >> 9) * 0x1p-23f, exponent(engine));
    float c = std::bit_cast<float>(bits(engine));
    if (n % 2 == 0) c = -(a * b) * (1.0f + static_cast<float>(bits(engine) >> 20) * 0x1p-24f);
    if (n % 3 == 0) c = std::ldexp(-(a * b), -static_cast<int>(bits(engine) % 30));
    const float library = library_fma(a, b, c);
    const float hardware = instruction_fma(a, b, c);
    if (!same(library, hardware) && ++wrong <= 5) {
      std::printf("fmaf(%a, %a, %a) = %a, the instruction gives %a\n", a, b, c, library, hardware);
    }
  }
  return wrong;
}

int check_kernels() {
  test::RandomDraws draws(18);
  int wrong = 0;
  for (int mesh = 0; mesh < 60; ++mesh) {
    auto grid = std::make_unique<FieldGrid>();
    Index& index = grid->INDEX;
    test::draw_mesh_bounds(index, draws, mesh, 8);
    test::draw_nodes(*grid, draws, std::ldexp(1.0f, draws.integer(-20, 20)));
    const float r_span = static_cast<float>(index.LMAX - index.LMIN + 3) * index.DR;
    const float z_span = static_cast<float>(index.KMAX - index.KMIN + 3) * index.DZ;
    std::vector<RadialPlace> radial;
    std::vector<float> radii(100);
    for (float& R : radii) {
      R = index.RMIN + draws.uniform(-2.0f * index.DR, r_span);
      radial.push_back(radial_place(index, R));
    }
    for (int plane = 0; plane < 8; ++plane) {
      const float Z = index.ZMIN + draws.uniform(-2.0f * index.DZ, z_span);
      const LongitudinalPlace along = longitudinal_place(index, Z);
      NodeLines nodes(radial);
      nodes.load(*grid, along.K);
      for (const FusedMultiplyAdd kind : {FusedMultiplyAdd::portable, FusedMultiplyAdd::hardware}) {
        std::vector<CylindricalField> fields(radii.size());
        interpolate_points(nodes, along, radial, fields, kind);
        for (std::size_t n = 0; n < radii.size(); ++n) {
          index.LCELL = radial_cell(index, radii[n]);
          index.KCELL = longitudinal_cell(index, Z);
          const CylindricalField expected = INTERP(*grid, radii[n], Z);
          if ((!same(fields[n].F1, expected.F1) || !same(fields[n].F2, expected.F2) ||
               !same(fields[n].F3, expected.F3)) &&
              ++wrong <= 5) {
            std::printf("mesh %d, %s kernel, R %a Z %a: %a %a %a, INTERP gives %a %a %a\n", mesh,
                        kind == FusedMultiplyAdd::portable ? "portable" : "hardware", radii[n], Z,
                        fields[n].F1, fields[n].F2, fields[n].F3, expected.F1, expected.F2,
                        expected.F3);
          }
        }
      }
    }
  }
  return wrong;
}

}  // namespace
}  // namespace cavmap

int main() {
  using namespace cavmap;
  if (!hardware_fma_available()) {
    std::printf("no fused multiply-add instruction here: nothing to compare with\n");
    return 77;
  }
  if (best_fused_multiply_add() != FusedMultiplyAdd::hardware) {
    std::printf("the hardware kernel is not chosen although the processor has the instruction\n");
    return 1;
  }
  const int wrong_fma = check_library_fma();
  const int wrong_kernels = check_kernels();
  std::printf("fmaf: %d results differ from the instruction's; kernels: %d points differ\n",
              wrong_fma, wrong_kernels);
  return wrong_fma == 0 && wrong_kernels == 0 ? 0 : 1;
}
