/*
 * Turns a fatal failure into text on standard error and an exit status. The text is composed from
 * the failure, its unit's stream and the last recorded transfer, and goes out before the streams
 * are closed, since closing can fail too.
 */
#include "runtime/fatal_report.h"

#include "platform/platform.h"
#include "runtime/plain_words.h"
#include "runtime/signals.h"

namespace cavmap {
namespace {

void write_error_stream(const std::string& text) {
  platform::write_error_text(text);
}

}  // namespace

std::string fatal_report_text(const FatalFailure& failure, Streams& streams) {
  std::string text = failure.word() + ": " + failure.reason() + "\n";
  text += "apparent state: unit " + std::to_string(failure.unit()) + " ";
  const Stream* stream = streams.find(failure.unit());
  // A console unit counts as unnamed even when a stream is found for it; the null test keeps the
  // other branch from dereferencing nothing.
  if (failure.unit() == unit::console_input || failure.unit() == unit::console_output ||
      stream == nullptr) {
    text += "(unnamed)\n";
  } else {
    text += "named " + stream->name() + "\n";
  }
  const TransferState& last = streams.transfer;
  if (!last.format.empty()) text += "last format: " + std::string(last.format) + "\n";
  text += "lately ";
  text += last.direction == Direction::reading ? "reading" : "writing";
  text += last.formatted ? " sequential formatted external IO\n"
                         : " sequential unformatted external IO\n";
  return text;
}

int end_with_fatal_failure(const FatalFailure& failure, Streams& streams) {
  block_ending_signals();
  try {
    streams.console_output().flush();
  } catch (const FatalFailure&) {
    // The console cannot take the transcript; the report still goes to standard error.
  }
  // Built before close_all(), while the failing unit's name can still be looked up.
  write_error_stream(fatal_report_text(failure, streams) + plain_words(failure, streams));
  try {
    streams.close_all();
  } catch (const FatalFailure& second) {
    // Noted but not rethrown, so the status returned is 1 either way.
    write_error_stream("cavmap: a second failure while closing the files: " + second.word() + ": " +
                       second.reason() + " (unit " + std::to_string(second.unit()) + ")\n");
  }
  return 1;
}

}  // namespace cavmap
