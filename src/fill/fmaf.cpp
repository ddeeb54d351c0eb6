// A fused multiply-add on floats that rounds once, for the C libraries whose fmaf does not:
// the MinGW-w64 runtime's rounds the exact result to double and then to float, and the one
// emscripten's WebAssembly builds carry relies on rounding modes WebAssembly lacks; both are
// wrong for results that lie next to a midpoint between two floats. The build links this
// file in place of the library's where the library's is wrong.
//
// The product of two floats is exact in double. Their sum with c, rounded to double by
// round-to-odd, rounds to float exactly as the exact sum does, since double has more than
// two bits beyond float's 24 (Boldo and Melquiond, "Emulation of FMA and correctly rounded
// sums: proved algorithms using rounding to odd", 2008). Only round-to-nearest is used, the
// one rounding every one of these systems has.
#include <cmath>
#include <cstdint>

#include "fill/std_fill.h"

extern "C" float fmaf(float a, float b, float c) {
  const double product = static_cast<double>(a) * static_cast<double>(b);
  const double addend = static_cast<double>(c);
  double sum = product + addend;
  if (std::isfinite(sum)) {
    // The error of the rounded sum, exactly (Knuth's two-sum).
    const double back = sum - product;
    const double error = (product - (sum - back)) + (addend - back);
    std::uint64_t bits = cavmap::fill::bit_cast<std::uint64_t>(sum);
    // Rounded to odd: an inexact sum with an even last bit moves one step towards the exact
    // value, whose side the error's sign tells.
    if (error != 0.0 && (bits & 1) == 0) {
      bits = (error > 0.0) == (sum > 0.0) ? bits + 1 : bits - 1;
      sum = cavmap::fill::bit_cast<double>(bits);
    }
  }
  return static_cast<float>(sum);
}
