// The line read: fills a fixed-width text field from the next line of a stream. A shorter
// line is padded with blanks; a longer one is cut at the field's width and the rest of it
// passed over, so the next read starts on the following line.
#pragma once

#include <cstddef>
#include <string>

#include "runtime/read_result.h"
#include "runtime/stream.h"
#include "runtime/transfer_state.h"

namespace cavmap {

// The read with an end branch: `field` (its size is the width) receives the line. The
// end of the stream before the field is full is end of input, the field partly filled;
// so is a full field whose line has no line end, and a read that starts after either.
ReadResult read_line(Stream& stream, TransferState& transfer, std::string& field);

// The read without one: the end of the stream before the field is full throws the fatal
// failure. A full field whose line has no line end is kept; the stream's next read then
// meets the end at its start.
std::string read_line_or_fail(Stream& stream, TransferState& transfer, std::size_t width);

// The same read into a field that widens to hold the whole line: a line shorter than
// `width` is padded with blanks to `width` and read exactly as above, a longer one is kept
// whole. Only a line beyond any file name's length is cut, its rest passed over.
std::string read_whole_line_or_fail(Stream& stream, TransferState& transfer, std::size_t width);

}  // namespace cavmap
