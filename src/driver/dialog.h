// The dialog of a run: the greeting and its three questions (the table, the side, the
// dipole offset), each answered on the console or given on the command line, and the line
// that says why the table named cannot be opened.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "console/console.h"
#include "driver/answers.h"
#include "runtime/stream.h"
#include "runtime/streams.h"

namespace cavmap {

void write_greeting(Console& console);

// The name field FNAME of the table: the given name, or the console's next line, whole.
std::string ask_table_name(Streams& streams, Console& console,
                           const std::optional<Answers>& answers);

// ISIDE, echoed on a line of its own; nothing after the line that refuses a side other than
// 1 or -1, or a reply that gives none (a lone "," or "/"). A reply that is not a whole
// number is a FatalFailure with advice on what to type.
std::optional<std::int32_t> ask_side(Streams& streams, Console& console,
                                     const std::optional<Answers>& answers);

// The dipole offset YOFF in cm; 0 for a reply that gives none. Asked only once the map is
// known to be buildable, so that a refused table costs the user no answer. A reply that is
// not a real is a FatalFailure with advice on what to type.
float ask_offset(Streams& streams, Console& console, const std::optional<Answers>& answers);

// Why the field file `FNAME` did not open: missing, a folder, or unreadable.
void report_unopened_table(Console& console, const std::string& FNAME, const ExistingOpen& field);

}  // namespace cavmap
