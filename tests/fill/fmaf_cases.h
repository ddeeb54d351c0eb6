// Fused multiply-adds whose exact results lie at or next to a midpoint between two floats,
// or at the ends of the range, each with the bits of its exact result rounded once to the
// nearest float (ties to even). A fused multiply-add that rounds twice, or that rounds
// through a mode the system lacks, gets some of them wrong. Shared by the native test and
// the checks that run the Windows program's and the browser module's fmaf.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace cavmap::test {

struct FmafCase {
  float a, b, c;
  std::uint32_t exact;  // the bits of the correctly rounded result
  const char* what;
};

// With e = 2^-12, (1 + e)^2 = 1 + 2^-11 + 2^-24: exactly halfway between the floats
// 1 + 2^-11 (0x3f801000, even) and 1 + 2^-11 + 2^-23 (0x3f801001).
inline constexpr float one_e = 1.0f + 0x1p-12f;

inline constexpr FmafCase fmaf_cases[] = {
    {one_e, one_e, 0.0f, 0x3f801000, "a tie goes to the even neighbour"},
    {one_e, one_e, -0x1p-80f, 0x3f801000, "just below a tie goes down"},
    {one_e, one_e, 0x1p-80f, 0x3f801001, "just above a tie goes up (rounding twice goes down)"},
    {-one_e, one_e, 0x1p-80f, 0xbf801000, "negative, just above a tie in magnitude goes down"},
    {-one_e, one_e, -0x1p-80f, 0xbf801001, "negative, just below a tie in magnitude goes up"},
    // (1 + 2^-12)(1 + 2^-12 + 2^-23) = 1 + 2^-11 + 2^-23 + 2^-24 + 2^-35; c takes 2^-35 off,
    // leaving the tie between 0x3f801001 and the even 0x3f801002.
    {one_e, one_e + 0x1p-23f, -0x1p-35f, 0x3f801002, "a tie goes up to the even neighbour"},
    {one_e, one_e, -(1.0f + 0x1p-11f), 0x33800000, "the error of the rounded product, exactly"},
    // 2^-150 is half the least subnormal 2^-149.
    {0x1p-75f, 0x1p-75f, 0.0f, 0x00000000, "a subnormal tie goes to zero"},
    {0x1p-75f, 0x1p-75f, 0x1p-149f, 0x00000002, "a subnormal tie goes to the even 2^-148"},
    {0x1p-75f * (1.0f + 0x1p-23f), 0x1p-75f, 0.0f, 0x00000001,
     "just above a subnormal tie goes up"},
    // The greatest float's ulp is 2^104: half of it on top is a tie, and the even side is
    // infinity.
    {0x1.fffffep127f, 1.0f, 0x1p103f, 0x7f800000, "a tie above the greatest float overflows"},
    {0x1.fffffep127f, 1.0f, 0x1p102f, 0x7f7fffff, "below that tie the greatest float stays"},
    {-1.0f, 0.0f, -0.0f, 0x80000000, "minus zero plus minus zero is minus zero"},
    {1.0f, -0.0f, 0.0f, 0x00000000, "minus zero plus zero is zero"},
};

inline std::uint32_t bits_of(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Every case through `fma`, each wrong one printed; the number of wrong ones.
inline int wrong_fmaf_cases(float (*fma)(float, float, float)) {
  int wrong = 0;
  for (const FmafCase& c : fmaf_cases) {
    const std::uint32_t got = bits_of(fma(c.a, c.b, c.c));
    if (got != c.exact) {
      ++wrong;
      std::printf("fmaf(%a, %a, %a) = 0x%08lx, exactly rounded 0x%08lx: %s\n", c.a, c.b, c.c,
                  static_cast<unsigned long>(got), static_cast<unsigned long>(c.exact), c.what);
    }
  }
  return wrong;
}

// The C library's fmaf (or the one the build links in its place), called through a pointer
// so that the compiler neither folds it nor forms it as an instruction of its own.
inline float (*volatile library_fmaf)(float, float, float) = [](float a, float b, float c) {
  return std::fma(a, b, c);
};

}  // namespace cavmap::test
