// The reactions to interrupt, termination, quit, floating-point exception, abort and
// trace-trap signals.
#pragma once

#include "runtime/streams.h"

namespace cavmap {

// Each caught signal writes its word on standard error, closes every open stream (each map
// keeps what was written, cut at the position reached) and ends the process: with exit
// status 1 for an interrupt or a termination request, by the abort signal for the others.
// A signal that was ignored when the process started stays ignored.
void install_signal_handlers(Streams& streams);

// Held back from here on: the run is ending in order and closes the streams itself.
void block_ending_signals();

}  // namespace cavmap
