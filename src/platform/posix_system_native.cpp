// Linux and other POSIX systems: a file name is any bytes but '/' and NUL, and pread takes
// any offset.
#include "platform/posix_system.h"

namespace cavmap::platform {

bool names_are_utf8_only() {
  return false;
}

bool far_reads_seek() {
  return false;
}

}  // namespace cavmap::platform
