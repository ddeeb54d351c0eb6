// The line after the failure report that says, in words a physicist understands, what
// happened and what to do. The report's four lines stay as they are for the scripts that
// read them; this line follows them for the person at the terminal.
#pragma once

#include <string>

#include "runtime/fatal_failure.h"
#include "runtime/streams.h"

namespace cavmap {

// "cavmap: " and the explanation, with its line end, for every cause that can be told from
// the failure and the files; empty when there is nothing better to say than the report.
// May look at the first bytes of the field file, so it comes before the streams close.
std::string plain_words(const FatalFailure& failure, Streams& streams);

// Whether the failure is the scratch file's own (it cannot be made, written or read back),
// which says nothing of the table whose header lines go through it.
bool is_scratch_file_failure(const FatalFailure& failure);

}  // namespace cavmap
