#pragma once

namespace cavmap {

// One interactive conversion run, from the greeting to the stop. Returns the exit status.
int run_conversion();

}  // namespace cavmap
