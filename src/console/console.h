// The console output of the run (stream 6): lines in the style of the line writer, and the
// prompt, progress header and progress tokens, which leave the display line open and are
// shown at once.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "console/line_writer.h"
#include "runtime/streams.h"

namespace cavmap {

class Console {
 public:
  explicit Console(Streams& streams) : streams_(streams) {}

  // One console line, e.g. line({"Logical Nr x Nz : ", nr, " x ", nz}).
  void line(std::initializer_list<LineItem> items);
  // The text as it stands, no blank added, no line end.
  void prompt(std::string_view text);
  // A reply given before its question was asked, shown after the question as a typed reply
  // appears at a terminal: the text as it stands and a line end.
  void given_reply(std::string_view text);
  // A blank and the text, no line end.
  void progress_header(std::string_view text);
  // A blank and the value right-justified in three characters ("***" when it needs more),
  // no line end.
  void progress_token(std::int32_t value);
  void flush();

 private:
  Streams& streams_;
};

// A line that names a file is one text, so that a long name stays on the line it belongs to
// instead of being moved to a line of its own; a short name gives the same bytes as separate
// items would.
void name_line(Console& console, std::string_view before, std::string_view name,
               std::string_view after = {});

}  // namespace cavmap
