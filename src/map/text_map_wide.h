// The text map line of an ordinary record, its six fields formed side by side in the
// processor's 128-bit registers. The field writer of text_map.h is the reference: both give
// the same characters for every record this one accepts.
#pragma once

#include "map/map_record.h"

namespace cavmap::detail {

// Writes the 85 bytes of the record's line and returns true when every component is below
// 10000 in magnitude, as field values of a map normalised to its peak field are. Returns
// false, with nothing written, for any other record, and always on a processor without such
// registers.
bool format_ordinary_line(const MapRecord& record, char* out85);

}  // namespace cavmap::detail
