#pragma once

#include <optional>

#include "driver/answers.h"

namespace cavmap {

// One conversion run, from the greeting to the stop, with the answers given or, without
// them, asked on the console. Returns the exit status.
int run_conversion(const std::optional<Answers>& answers);

}  // namespace cavmap
