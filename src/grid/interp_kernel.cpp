#include "grid/interp_kernel.h"

#include <algorithm>
#include <cmath>

#include "grid/cell.h"
#include "grid/interp_lines.h"

namespace cavmap {
namespace {

using detail::line_position;
using detail::next_line;

// The clamps of INTERP, lower bound last so that it wins when the bounds cross.
std::int32_t clamped(std::int32_t cell, std::int32_t first, std::int32_t last) {
  if (cell > last) cell = last;
  if (cell < first) cell = first;
  return cell;
}

// The bilinear sum of one plane, in INTERP's order: w1 x P(L + 1, K) rounded, then the other
// three nodes each added in one fused multiply-add.
template <typename Fma>
[[gnu::always_inline]] inline float blend(float w1, float w2, float w3, float w4, float at_L1_K,
                                          float at_L_K, float at_L_K1, float at_L1_K1, Fma fma) {
  float sum = w1 * at_L1_K;
  sum = fma(w2, at_L_K, sum);
  sum = fma(w3, at_L_K1, sum);
  sum = fma(w4, at_L1_K1, sum);
  return sum;
}

// The loop of both kernels. Everything but the fused multiply-add is the same code, so the
// two can differ only in how that one operation is formed, and each forms it exactly.
template <typename Fma>
[[gnu::always_inline]] inline void interpolate_with(const NodeLines& nodes,
                                                    const LongitudinalPlace& plane,
                                                    std::span<const RadialPlace> radial,
                                                    std::span<CylindricalField> fields, Fma fma) {
  const NodeLines::Values* const line_K = nodes.line_K();
  const NodeLines::Values* const line_K1 = nodes.line_K1();
  const float u = plane.u;
  const float p = plane.p;
  for (std::size_t n = 0; n < radial.size(); ++n) {
    const RadialPlace& point = radial[n];
    const NodeLines::Values& at_L_K = line_K[point.place];
    if (plane.on_last_line || point.on_last_line) {
      fields[n] = {at_L_K.ER, at_L_K.EZ, at_L_K.HPHI};
      continue;
    }
    const NodeLines::Values& at_L1_K = line_K[point.place + 1];
    const NodeLines::Values& at_L_K1 = line_K1[point.place];
    const NodeLines::Values& at_L1_K1 = line_K1[point.place + 1];
    const float w1 = point.t * p;
    const float w2 = point.q * p;
    const float w3 = point.q * u;
    const float w4 = point.t * u;
    fields[n] = {
        blend(w1, w2, w3, w4, at_L1_K.ER, at_L_K.ER, at_L_K1.ER, at_L1_K1.ER, fma),
        blend(w1, w2, w3, w4, at_L1_K.EZ, at_L_K.EZ, at_L_K1.EZ, at_L1_K1.EZ, fma),
        blend(w1, w2, w3, w4, at_L1_K.HPHI, at_L_K.HPHI, at_L_K1.HPHI, at_L1_K1.HPHI, fma)};
  }
}

struct LibraryFma {
  [[gnu::always_inline]] float operator()(float a, float b, float c) const {
    return std::fma(a, b, c);
  }
};

void interpolate_portable(const NodeLines& nodes, const LongitudinalPlace& plane,
                          std::span<const RadialPlace> radial, std::span<CylindricalField> fields) {
  interpolate_with(nodes, plane, radial, fields, LibraryFma{});
}

#if defined(__x86_64__) || defined(__i386__)
// The same loop compiled for processors with the FMA extension, where the compiler forms each
// fused multiply-add as the one instruction rather than a call into the C library.
[[gnu::target("fma")]] void interpolate_hardware(const NodeLines& nodes,
                                                 const LongitudinalPlace& plane,
                                                 std::span<const RadialPlace> radial,
                                                 std::span<CylindricalField> fields) {
  interpolate_with(nodes, plane, radial, fields, LibraryFma{});
}
#else
// Elsewhere the portable kernel is the only one; where the processor has a fused
// multiply-add, the compiler already forms std::fma as that instruction.
void interpolate_hardware(const NodeLines& nodes, const LongitudinalPlace& plane,
                          std::span<const RadialPlace> radial, std::span<CylindricalField> fields) {
  interpolate_portable(nodes, plane, radial, fields);
}
#endif

}  // namespace

RadialPlace radial_place(const Index& index, float R) {
  // As in INTERP: the fraction is measured from the cell as placed, before the clamp.
  const std::int32_t placed = radial_cell(index, R);
  const float node_r = line_position(placed, index.LMIN, index.DR, index.RMIN);
  const std::int32_t L = clamped(placed, index.LMIN, index.LMAX);
  const float t = (R - node_r) / index.DR;
  return {t, 1.0f - t, L, NodeLines::place_of(L), L == index.LMAX};
}

LongitudinalPlace longitudinal_place(const Index& index, float Z) {
  const std::int32_t placed = longitudinal_cell(index, Z);
  const float node_z = line_position(placed, index.KMIN, index.DZ, index.ZMIN);
  const std::int32_t K = clamped(placed, index.KMIN, index.KMAX);
  const float u = (Z - node_z) / index.DZ;
  return {u, 1.0f - u, K, K == index.KMAX};
}

NodeLines::NodeLines(std::span<const RadialPlace> radial) {
  if (radial.empty()) return;
  const auto [lowest, highest] = std::minmax_element(
      radial.begin(), radial.end(),
      [](const RadialPlace& a, const RadialPlace& b) { return a.place < b.place; });
  first_place_ = lowest->place;
  last_place_ = highest->place + 1;
  line_K_.resize(static_cast<std::size_t>(last_place_) + 1);
  line_K1_.resize(static_cast<std::size_t>(last_place_) + 1);
}

void NodeLines::load(const FieldGrid& grid, std::int32_t K) {
  const std::int32_t K1 = next_line(K);
  for (std::int32_t place = first_place_; place <= last_place_; ++place) {
    // Place largest_radial_capacity + 1 stands for every cell beyond any capacity and the
    // place after it for the line after that cell: both read 0.0 like any such cell.
    const std::int32_t L = place;
    const auto at = static_cast<std::size_t>(place);
    line_K_[at] = {grid.node(Plane::ER, L, K), grid.node(Plane::EZ, L, K),
                   grid.node(Plane::HPHI, L, K)};
    line_K1_[at] = {grid.node(Plane::ER, L, K1), grid.node(Plane::EZ, L, K1),
                    grid.node(Plane::HPHI, L, K1)};
  }
}

bool hardware_fma_available() {
#if defined(__x86_64__) || defined(__i386__)
  // True only when the operating system also keeps the wider registers that the
  // instruction's encoding uses.
  static const bool available = __builtin_cpu_supports("fma");
  return available;
#else
  return false;
#endif
}

FusedMultiplyAdd best_fused_multiply_add() {
  return hardware_fma_available() ? FusedMultiplyAdd::hardware : FusedMultiplyAdd::portable;
}

void interpolate_points(const NodeLines& nodes, const LongitudinalPlace& plane,
                        std::span<const RadialPlace> radial, std::span<CylindricalField> fields,
                        FusedMultiplyAdd kind) {
  if (kind == FusedMultiplyAdd::hardware && hardware_fma_available()) {
    interpolate_hardware(nodes, plane, radial, fields);
  } else {
    interpolate_portable(nodes, plane, radial, fields);
  }
}

}  // namespace cavmap
