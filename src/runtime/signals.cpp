#include "runtime/signals.h"

#include <string_view>

#include "platform/platform.h"

namespace cavmap {
namespace {

using platform::EndingEvent;

struct Reaction {
  EndingEvent event;
  std::string_view word;
  bool ends_by_abort;
};

constexpr Reaction reactions[] = {
    {EndingEvent::interrupt, "Interrupt\n", false},
    {EndingEvent::termination, "Killed\n", false},
    {EndingEvent::quit, "Quit signal\n", true},
    {EndingEvent::floating_point, "Floating Exception\n", true},
    {EndingEvent::abort, "IOT Trap\n", true},
    {EndingEvent::trace_trap, "Trace trap\n", true},
};

// The reaction can reach the streams only through this pointer; it is set once, before any
// event is caught.
Streams* active_streams = nullptr;

// Only the platform operations that are safe in an ending reaction from here on.
void on_ending(EndingEvent event) noexcept {
  for (const Reaction& reaction : reactions) {
    if (reaction.event != event) continue;
    if (active_streams != nullptr) active_streams->console_output().emergency_close();
    platform::write_error_text(reaction.word);
    if (active_streams != nullptr) active_streams->emergency_close_all();
    if (reaction.ends_by_abort) platform::end_by_abort();
    platform::end_now(1);
  }
  platform::end_now(1);
}

}  // namespace

void install_signal_handlers(Streams& streams) {
  active_streams = &streams;
  // A console output whose reader has gone away, or a map that reaches the file size limit,
  // is a failed write, reported and ended in order with every map cut where it stands, not
  // a silent death in mid-record.
  platform::catch_ending_events(on_ending);
}

void block_ending_signals() {
  platform::hold_ending_events();
}

}  // namespace cavmap
