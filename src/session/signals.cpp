#include "session/signals.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace cavmap {
namespace {

struct Reaction {
  int signal;
  const char* word;
  bool ends_by_abort;
};

constexpr Reaction reactions[] = {
    {SIGINT, "Interrupt", false},   {SIGTERM, "Killed", false},
    {SIGQUIT, "Quit signal", true}, {SIGFPE, "Floating Exception", true},
    {SIGABRT, "IOT Trap", true},    {SIGTRAP, "Trace trap", true},
};

// The handler can reach the streams only through this pointer; it is set once, before any
// handler is installed.
Streams* active_streams = nullptr;

void write_word(const char* word) {
  [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, word, std::strlen(word));
  ignored = ::write(STDERR_FILENO, "\n", 1);
}

// Only async-signal-safe calls from here on: write, pwrite, ftruncate, close, sigaction,
// sigprocmask, raise, _exit.
void on_signal(int number) {
  for (const Reaction& reaction : reactions) {
    if (reaction.signal != number) continue;
    if (active_streams != nullptr) active_streams->console_output().emergency_close();
    write_word(reaction.word);
    if (active_streams != nullptr) active_streams->emergency_close_all();
    if (reaction.ends_by_abort) {
      struct sigaction plain {};
      plain.sa_handler = SIG_DFL;
      sigemptyset(&plain.sa_mask);
      sigaction(SIGABRT, &plain, nullptr);
      sigset_t abort_only;
      sigemptyset(&abort_only);
      sigaddset(&abort_only, SIGABRT);
      sigprocmask(SIG_UNBLOCK, &abort_only, nullptr);
      raise(SIGABRT);
    }
    _exit(1);
  }
  _exit(1);
}

sigset_t ending_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (const Reaction& reaction : reactions) sigaddset(&set, reaction.signal);
  return set;
}

}  // namespace

void install_signal_handlers(Streams& streams) {
  active_streams = &streams;
  // A console output whose reader has gone away, or a map that reaches the file size limit,
  // is a failed write, reported and ended in order with every map cut where it stands, not
  // a silent death in mid-record.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
  for (const Reaction& reaction : reactions) {
    struct sigaction previous {};
    if (sigaction(reaction.signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction action {};
    action.sa_handler = on_signal;
    // While one reaction closes the streams, no other may start.
    action.sa_mask = ending_signals();
    sigaction(reaction.signal, &action, nullptr);
  }
}

void block_ending_signals() {
  const sigset_t set = ending_signals();
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace cavmap
