// Linux and Windows run the program itself, and have no host around it with a SHA-256 of its
// own: the program's compression (on the processor's SHA instructions where it has them)
// serves.
#include "record/host_sha256.h"

namespace cavmap {

bool host_sha256_available() {
  return false;
}

bool host_sha256_begin() {
  return false;
}

void host_sha256_update(const unsigned char*, std::size_t) {}

void host_sha256_finish(unsigned char*) {}

}  // namespace cavmap
