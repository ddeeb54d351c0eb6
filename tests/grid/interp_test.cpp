#include "grid/interp_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <string>

#include "grid/cell.h"
#include "grid/random_mesh.h"

namespace cavmap {
namespace {

constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kHighest = std::numeric_limits<std::int32_t>::max();

std::uint32_t bits(float value) {
  return std::bit_cast<std::uint32_t>(value);
}

// A reference for a x b + c with one rounding, independent of std::fma: the product of two
// singles is exact in quadruple precision, and so is its sum with a single of any nearby
// magnitude; an error-free two-sum proves it for every call, and the single conversion to
// float is then the only rounding.
#if defined(__SIZEOF_FLOAT128__)
__extension__ typedef __float128 Quad;
#else
typedef long double Quad;
static_assert(std::numeric_limits<long double>::digits >= 113);
#endif

float reference_fma(float a, float b, float c) {
  const Quad product = static_cast<Quad>(a) * static_cast<Quad>(b);
  const Quad addend = static_cast<Quad>(c);
  const Quad sum = product + addend;
  const Quad addend_part = sum - product;
  const Quad rounding_error = (product - (sum - addend_part)) + (addend - addend_part);
  EXPECT_TRUE(rounding_error == 0) << "reference sum not exact for " << a << " " << b << " " << c;
  return static_cast<float>(sum);
}

// --- Exact cases on a small grid ------------------------------------------------------------

// Node values that bilinear interpolation reproduces exactly: with the fractions below
// (multiples of 1/4) and small integer nodes every step is exact, so the expected field at
// the fractional grid position (l, k) can be written down directly. A different linear and
// twist coefficient per plane makes a swapped node or weight, or a swapped plane, show.
double bilinear(Plane plane, double l, double k) {
  switch (plane) {
    case Plane::ER:
      return 10.0 * l + k + 2.0 * l * k;
    case Plane::EZ:
      return -3.0 * l + 7.0 * k - l * k;
    case Plane::HPHI:
      return l + 100.0 * k + 4.0 * l * k;
  }
  return 0.0;
}

CylindricalField field_at(double l, double k) {
  return {static_cast<float>(bilinear(Plane::ER, l, k)),
          static_cast<float>(bilinear(Plane::EZ, l, k)),
          static_cast<float>(bilinear(Plane::HPHI, l, k))};
}

// Radial lines 1..4 at r = 0, 0.5, ..., longitudinal lines 1..5 at z = -1, -0.75, ...; the
// nodes beyond the region in use also hold values, so reading one of them shows.
class InterpGrid : public testing::Test {
 protected:
  InterpGrid() {
    grid.INDEX.LMIN = 1;
    grid.INDEX.LMAX = 4;
    grid.INDEX.KMIN = 1;
    grid.INDEX.KMAX = 5;
    grid.INDEX.RMIN = 0.0f;
    grid.INDEX.DR = 0.5f;
    grid.INDEX.ZMIN = -1.0f;
    grid.INDEX.DZ = 0.25f;
    for (Plane plane : {Plane::ER, Plane::EZ, Plane::HPHI})
      for (std::int32_t K = 1; K <= 8; ++K)
        for (std::int32_t L = 1; L <= 8; ++L)
          grid.set_node(plane, L, K, static_cast<float>(bilinear(plane, L, K)));
  }

  float r_at(double l) const { return static_cast<float>((l - 1.0) * 0.5); }
  float z_at(double k) const { return static_cast<float>(-1.0 + (k - 1.0) * 0.25); }

  // The caller's placement followed by the interpolation, as the construction loop does it.
  CylindricalField at(float R, float Z) {
    grid.INDEX.LCELL = radial_cell(grid.INDEX, R);
    grid.INDEX.KCELL = longitudinal_cell(grid.INDEX, Z);
    return INTERP(grid, R, Z);
  }

  FieldGrid grid;
};

void expect_same(const CylindricalField& got, const CylindricalField& expected,
                 const std::string& story) {
  EXPECT_EQ(bits(got.F1), bits(expected.F1)) << story << ": F1 " << got.F1 << " " << expected.F1;
  EXPECT_EQ(bits(got.F2), bits(expected.F2)) << story << ": F2 " << got.F2 << " " << expected.F2;
  EXPECT_EQ(bits(got.F3), bits(expected.F3)) << story << ": F3 " << got.F3 << " " << expected.F3;
}

struct Point {
  const char* story;
  float R;
  float Z;
  double l, k;                // grid position whose field is expected
  std::int32_t LCELL, KCELL;  // cell left in INDEX
};

TEST_F(InterpGrid, GivesTheBilinearFieldOrTheEdgeNode) {
  const Point points[] = {
      {"on node (2, 3)", r_at(2), z_at(3), 2, 3, 2, 3},
      {"on a radial grid line, t = 0", r_at(2), z_at(3.25), 2, 3.25, 2, 3},
      {"on a longitudinal grid line, u = 0", r_at(2.5), z_at(3), 2.5, 3, 2, 3},
      {"inside a cell", r_at(1.25), z_at(2.75), 1.25, 2.75, 1, 2},
      {"on the axis with RMIN = 0", 0.0f, z_at(3.5), 1, 3.5, 1, 3},
      {"last cell below both edges", r_at(3.5), z_at(4.75), 3.5, 4.75, 3, 4},
      {"on the last radial line", r_at(4), z_at(2.5), 4, 2, 4, 2},
      {"beyond the last radial line, constant between z lines", r_at(6.75), z_at(2.75), 4, 2, 4, 2},
      {"on the last longitudinal line, no interpolation along r", r_at(2.5), z_at(5), 2, 5, 2, 5},
      {"beyond the last longitudinal line", r_at(1.5), z_at(7.5), 1, 5, 1, 5},
      {"beyond both", r_at(7), z_at(7), 4, 5, 4, 5},
      {"far beyond the grid, radial cell saturated", 1.0e10f, z_at(3), 4, 3, 4, 3},
      // The caller's cell 0 is moved up to 1, but the fractions are measured from line 0:
      // t = 0.75 reaches three quarters into the first cell, 0.25 P(1, K) + 0.75 P(2, K).
      {"quarter spacing below the first radial line", 0.0f - 0.25f * 0.5f, z_at(2), 1.75, 2, 1, 2},
      {"half a spacing below the first longitudinal line", r_at(2), z_at(0.5), 2, 1.5, 2, 1},
  };
  for (const Point& p : points) {
    expect_same(at(p.R, p.Z), field_at(p.l, p.k), p.story);
    EXPECT_EQ(grid.INDEX.LCELL, p.LCELL) << p.story;
    EXPECT_EQ(grid.INDEX.KCELL, p.KCELL) << p.story;
  }
}

TEST_F(InterpGrid, SingleRadialLineInUseGivesItsNodesEverywhere) {
  grid.INDEX.LMIN = 2;
  grid.INDEX.LMAX = 2;
  grid.INDEX.RMIN = 0.5f;
  for (float R : {0.0f, 0.5f, 0.7f, 3.0f, 1.0e10f}) {
    expect_same(at(R, z_at(3.5)), field_at(2, 3), "R = " + std::to_string(R));
    EXPECT_EQ(grid.INDEX.LCELL, 2);
  }
}

struct Bounds {
  std::int32_t LMIN, LMAX, KMIN, KMAX;
};

// Whatever cell the caller hands in, the cell afterwards lies within the bounds, or on the
// lower bound when the bounds cross (the range below is then that one line).
TEST_F(InterpGrid, LeavesTheCellWithinTheBounds) {
  const Bounds bounds[] = {{1, 4, 1, 5}, {3, 3, 2, 2}, {5, 3, 6, 2}, {1, 1, 4, 1}};
  const std::int32_t cells[] = {kLowest, -7, 0, 1, 2, 3, 4, 5, 6, 9, kHighest};
  for (const Bounds& b : bounds) {
    grid.INDEX.LMIN = b.LMIN;
    grid.INDEX.LMAX = b.LMAX;
    grid.INDEX.KMIN = b.KMIN;
    grid.INDEX.KMAX = b.KMAX;
    const std::int32_t L_low = b.LMIN, L_high = std::max(b.LMIN, b.LMAX);
    const std::int32_t K_low = b.KMIN, K_high = std::max(b.KMIN, b.KMAX);
    for (std::int32_t LCELL : cells)
      for (std::int32_t KCELL : cells) {
        grid.INDEX.LCELL = LCELL;
        grid.INDEX.KCELL = KCELL;
        INTERP(grid, 0.3f, -0.4f);
        const std::int32_t L = grid.INDEX.LCELL, K = grid.INDEX.KCELL;
        EXPECT_TRUE(L >= L_low && L <= L_high) << LCELL << " -> " << L;
        EXPECT_TRUE(K >= K_low && K <= K_high) << KCELL << " -> " << K;
      }
  }
}

// --- Bit-exactness against an independent reference ---------------------------------------

// The interpolation worked step by step in single precision, with every fused multiply-add
// taken from the quadruple-precision reference.
struct Expected {
  CylindricalField field;
  std::int32_t LCELL, KCELL;
};

Expected reference_interp(const FieldGrid& grid, float R, float Z) {
  const Index& in = grid.INDEX;
  const float node_r =
      reference_fma(static_cast<float>(std::int64_t{in.LCELL} - in.LMIN), in.DR, in.RMIN);
  const float node_z =
      reference_fma(static_cast<float>(std::int64_t{in.KCELL} - in.KMIN), in.DZ, in.ZMIN);
  std::int32_t L = in.LCELL, K = in.KCELL;
  L = L > in.LMAX ? in.LMAX : L;
  K = K > in.KMAX ? in.KMAX : K;
  L = L < in.LMIN ? in.LMIN : L;
  K = K < in.KMIN ? in.KMIN : K;
  auto value = [&](Plane plane, float w1, float w2, float w3, float w4) {
    float s = w1 * grid.node(plane, L + 1, K);
    s = reference_fma(w2, grid.node(plane, L, K), s);
    s = reference_fma(w3, grid.node(plane, L, K + 1), s);
    return reference_fma(w4, grid.node(plane, L + 1, K + 1), s);
  };
  if (K == in.KMAX || L == in.LMAX)
    return {{grid.node(Plane::ER, L, K), grid.node(Plane::EZ, L, K), grid.node(Plane::HPHI, L, K)},
            L,
            K};
  const float u = (Z - node_z) / in.DZ;
  const float t = (R - node_r) / in.DR;
  const float p = 1.0f - u;
  const float q = 1.0f - t;
  const float w1 = t * p, w2 = q * p, w3 = q * u, w4 = t * u;
  return {{value(Plane::ER, w1, w2, w3, w4), value(Plane::EZ, w1, w2, w3, w4),
           value(Plane::HPHI, w1, w2, w3, w4)},
          L,
          K};
}

// Random meshes, node values and points in and around the region in use, with the cell
// placed as the construction loop places it.
TEST(Interp, MatchesTheReferenceToTheLastBit) {
  test::RandomDraws draws(20240611);
  for (int mesh = 0; mesh < 200; ++mesh) {
    FieldGrid grid;
    Index& index = grid.INDEX;
    test::draw_mesh_bounds(index, draws, mesh, 6);
    test::draw_nodes(grid, draws);
    const float r_span = static_cast<float>(index.LMAX - index.LMIN + 2) * index.DR;
    const float z_span = static_cast<float>(index.KMAX - index.KMIN + 2) * index.DZ;
    for (int point = 0; point < 500; ++point) {
      const float R = index.RMIN + draws.uniform(-2.0f * index.DR, r_span);
      const float Z = index.ZMIN + draws.uniform(-2.0f * index.DZ, z_span);
      index.LCELL = radial_cell(index, R);
      index.KCELL = longitudinal_cell(index, Z);
      const Expected expected = reference_interp(grid, R, Z);
      const CylindricalField got = INTERP(grid, R, Z);
      const std::string story = "mesh " + std::to_string(mesh) + " point " + std::to_string(point);
      expect_same(got, expected.field, story);
      ASSERT_EQ(index.LCELL, expected.LCELL) << story;
      ASSERT_EQ(index.KCELL, expected.KCELL) << story;
      if (HasFailure()) return;
    }
  }
}

// The linear field 1.2 + r + z sampled at r = z = 0.01, where it is 1.22. The fused sum in
// its fixed order gives 1.2199999 (0x3F9C28F5); rounding each product and sum, or forming the
// bilinear formula in double precision, gives 1.2200000, and starting the sum from node
// (L, K) gives 1.2199998. Only the stated order with fused steps gives the first.
TEST(Interp, SumOrderAndFusedStepsFixTheLastBit) {
  FieldGrid grid;
  grid.INDEX = Index{0, 0, 1, 2, 1, 2, 0.0f, 0.0f, 0.0f, 0.0f, 0.1f, 0.1f};
  const float P00 = 1.2f, P10 = 1.3f, P01 = 1.3f, P11 = 1.4f;
  for (Plane plane : {Plane::ER, Plane::EZ, Plane::HPHI}) {
    grid.set_node(plane, 1, 1, P00);
    grid.set_node(plane, 2, 1, P10);
    grid.set_node(plane, 1, 2, P01);
    grid.set_node(plane, 2, 2, P11);
  }
  const float R = 0.01f, Z = 0.01f;
  grid.INDEX.LCELL = radial_cell(grid.INDEX, R);
  grid.INDEX.KCELL = longitudinal_cell(grid.INDEX, Z);
  const Expected expected = reference_interp(grid, R, Z);
  const CylindricalField got = INTERP(grid, R, Z);
  expect_same(got, expected.field, "reference");
  EXPECT_EQ(bits(got.F1), 0x3F9C28F5u);

  const float t = R / 0.1f, u = Z / 0.1f;  // node (1, 1) lies at r = z = 0
  const float w1 = t * (1.0f - u), w2 = (1.0f - t) * (1.0f - u);
  const float w3 = (1.0f - t) * u, w4 = t * u;
  const float unfused = ((w1 * P10 + w2 * P00) + w3 * P01) + w4 * P11;
  float reordered = w2 * P00;
  reordered = reference_fma(w1, P10, reordered);
  reordered = reference_fma(w3, P01, reordered);
  reordered = reference_fma(w4, P11, reordered);
  const double td = double{R} / 0.1f, ud = double{Z} / 0.1f;
  const auto in_double = static_cast<float>((1 - td) * (1 - ud) * P00 + td * (1 - ud) * P10 +
                                            (1 - td) * ud * P01 + td * ud * P11);
  EXPECT_NE(bits(got.F1), bits(unfused));
  EXPECT_NE(bits(got.F1), bits(reordered));
  EXPECT_NE(bits(got.F1), bits(in_double));
}

}  // namespace
}  // namespace cavmap
