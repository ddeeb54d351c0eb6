// The outcome of a read from a stream, as the reads with an end branch and a bad-input
// branch hand it to their caller.
#pragma once

namespace cavmap {

enum class ReadOutcome { done, end_of_input, bad_input };

struct ReadResult {
  ReadOutcome outcome = ReadOutcome::done;
  // The operation word and the reason that a fatal failure report would give for the
  // same outcome; null when the read is done.
  const char* word = nullptr;
  const char* reason = nullptr;
};

}  // namespace cavmap
