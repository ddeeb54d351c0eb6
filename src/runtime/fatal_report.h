// The four-line report of a failure that the run has no branch for, and the end it makes.
#pragma once

#include <string>

#include "runtime/fatal_failure.h"
#include "runtime/streams.h"

namespace cavmap {

// The report's text: the operation and the reason, the stream, the recorded format (only
// while one is recorded) and the last transfer.
std::string fatal_report_text(const FatalFailure& failure, Streams& streams);

// Shows the console output written so far, writes the report on standard error followed by
// the line that says it in plain words (when there is one), closes
// every open stream (cutting each map at the position reached) and returns exit status 1.
// A second failure while the streams are closed ends it at once with a one-line note.
int end_with_fatal_failure(const FatalFailure& failure, Streams& streams);

}  // namespace cavmap
