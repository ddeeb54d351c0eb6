// The text map: a readable copy of the binary map, one line of six fixed-point fields per
// record, meant for checking the interpolation by eye.
#pragma once

#include <cstddef>

#include "map/map_record.h"
#include "map_layout/map_records.h"

namespace cavmap {

// Writes exactly 13 characters to out13: the value as a fixed-point number with 7 digits
// after the decimal point, right-justified with blanks, or 13 asterisks when it does not fit.
// The digits are those of the exact binary value rounded to the nearest multiple of 1e-7,
// an exact tie going to the even digit; a value that rounds to zero never shows a sign.
// An infinity is spelled "Infinity" or "-Infinity" and a not-a-number "NaN" (whatever its
// sign bit), right-justified like a number.
void format_fixed_field(float value, char* out13);

// Writes exactly text_map_line_size bytes to out85: the record's six components in the
// order EX, EY, EZ, BX, BY, BZ, each as a blank and a fixed field, and a line feed.
void format_text_map_line(const MapRecord& record, char* out85);

}  // namespace cavmap
