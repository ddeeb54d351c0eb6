// cavmap-check over the maps of its command line: each map checked with its own record, its
// report printed, then, for more than one map, the summary; the exit status of the worst.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "check/command/check.h"
#include "check/command/check_command.h"
#include "check/report/summary.h"

namespace cavmap {

// Where the scan writes: standard output, and standard error one line at a time (each
// line without the program's name and its line end).
struct ScanOutput {
  std::function<void(std::string_view)> print;
  std::function<void(const std::string&)> error_line;
};

// Checks every map the options name (on Windows each argument's `*` and `?` expanded),
// prints each report, or each map's bad-input line on standard error, then for more than
// one map the summary, or with --json one JSON object for one map and an array for more;
// writes the CSV file of --csv. Returns the worst status: 2 above 3 above 0.
int check_maps(const CheckOptions& options, const ScanOutput& output);

// The worse of two statuses of the check: bad input above findings above consistent.
int worse_status(int one, int other);

}  // namespace cavmap
