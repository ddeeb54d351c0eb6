// The browser build: emscripten reads every file name as UTF-8, and its pread keeps only
// the low 32 bits of the offset.
#include "platform/posix_system.h"

namespace cavmap::platform {

bool names_are_utf8_only() {
  return true;
}

bool far_reads_seek() {
  return true;
}

}  // namespace cavmap::platform
