// The halfway cases of fmaf as a plain program, for the builds whose tests run under another
// system (the Windows program under Wine, the browser module under node): status 0 when the
// fmaf the build links gives every exact result, 1 otherwise.
#include <cstdio>

#include "fill/fmaf_cases.h"

int main() {
  const int wrong = cavmap::test::wrong_fmaf_cases(cavmap::test::library_fmaf);
  std::printf("fmaf: %d of %zu halfway cases differ from the exact results\n", wrong,
              sizeof cavmap::test::fmaf_cases / sizeof cavmap::test::fmaf_cases[0]);
  return wrong == 0 ? 0 : 1;
}
