// The platform layer's read at an offset beyond 2^31 and 2^32 bytes in the browser build,
// under node: far_read_check FILE reads one byte at 2^31 + 5 and one at 2^32 + 7, which the
// test has made 'A' and 'B' in a sparse file, and between them one at 5 (a zero). Status 0
// when each byte is the one at its offset.
#include <cstdint>
#include <cstdio>

#include "platform/platform.h"

int main(int argc, char* argv[]) {
  if (argc != 2) return 64;
  const cavmap::platform::Opened opened = cavmap::platform::open_existing(argv[1]);
  if (!opened.file.is_open()) return 1;
  struct Probe {
    std::int64_t offset;
    char expected;
  };
  int wrong = 0;
  for (const Probe probe : {Probe{(std::int64_t{1} << 31) + 5, 'A'}, Probe{5, '\0'},
                            Probe{(std::int64_t{1} << 32) + 7, 'B'}}) {
    char got = '?';
    const std::int64_t read = cavmap::platform::read_at(opened.file, &got, 1, probe.offset);
    if (read != 1 || got != probe.expected) {
      ++wrong;
      std::printf("at %lld: read %lld bytes, 0x%02x, not 0x%02x\n",
                  static_cast<long long>(probe.offset), static_cast<long long>(read),
                  static_cast<unsigned char>(got), static_cast<unsigned char>(probe.expected));
    }
  }
  return wrong == 0 ? 0 : 1;
}
