// The files that cavmap itself writes, given where a field table belongs: a binary map, a
// text map or a map's record. Each is told from its first bytes, so that the user hears what
// the file is and which table to give instead, not a fault of a table it never was.
#pragma once

#include <string>

#include "reader/reader_facts.h"
#include "runtime/streams.h"

namespace cavmap {

enum class OwnOutput {
  none,        // not one of cavmap's files, as far as its first bytes tell
  binary_map,  // a first record frame: the length word 24, 24 bytes, the length word again
  text_map,    // a first line of six fixed-point fields, 84 characters
  record,      // a JSON object whose first key, "program", names cavmap
};

// What the field file is, told from its first bytes. Only a regular file is looked at (a
// pipe cannot be read twice); the stream is left at its first byte.
OwnOutput recognise_own_output(Stream& field);

// When the field file `name` is one of cavmap's own files, writes the line that says so and
// names the table it was made from, and returns true. Nothing is written otherwise.
bool refuse_own_output(Streams& streams, ReaderConsole console, const std::string& name);

}  // namespace cavmap
