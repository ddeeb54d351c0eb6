// The scratch stream's part in the header scan: a piece of a header line is written to the
// scratch stream as a line of its own, the stream is stepped back over it, and the line is
// read back by a conversion.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/stream.h"
#include "runtime/transfer_state.h"

namespace cavmap {

// The text exactly, then a line end.
void write_scratch_line(Stream& stream, TransferState& transfer, std::string_view text);

// The integer in the first three characters of the next line; the rest of the line is
// passed over. Blanks count for nothing, one leading sign is allowed, and a comma or the
// line end ends the field early. Any other character is the fatal failure.
std::int32_t read_three_column_integer(Stream& stream, TransferState& transfer);

}  // namespace cavmap
