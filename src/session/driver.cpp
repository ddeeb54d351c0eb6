#include "session/driver.h"

namespace cavmap {

int run_conversion() { return 0; }

}  // namespace cavmap
