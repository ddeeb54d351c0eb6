// For cavmap_slow_renames, the program with a window between the renames of one run's maps:
// this rename() takes the place of the C library's in the program's link. Once a binary map
// (a name ending in .bfm) has its new name, it waits until the file named by
// CAVMAP_TEST_GO_FILE exists (at most a minute), so that a test can run another conversion
// of the same maps inside that window.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern "C" int rename(const char* from, const char* to) {
  const int done = renameat(AT_FDCWD, from, AT_FDCWD, to);
  const char* go = std::getenv("CAVMAP_TEST_GO_FILE");
  const std::size_t length = std::strlen(to);
  if (done == 0 && go != nullptr && length >= 4 && std::strcmp(to + length - 4, ".bfm") == 0) {
    for (int waited = 0; waited < 6000 && access(go, F_OK) != 0; ++waited) usleep(10000);
  }
  return done;
}
