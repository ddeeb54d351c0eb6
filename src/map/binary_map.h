// The binary map: one framed record of 32 bytes per map point, the form PARMELA loads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "map/map_record.h"
#include "map_layout/map_records.h"

namespace cavmap {

// Writes exactly binary_map_record_size bytes to out32: the length word 24 (the data bytes
// that follow), the six components EX, EY, EZ, BX, BY, BZ as their float bit patterns, and
// the length word again, all in the native byte order. The patterns are copied unchanged,
// so a negative zero, an infinity or a not-a-number keeps its exact bits.
inline void encode_binary_record(const MapRecord& record, unsigned char* out32) {
  constexpr std::uint32_t length_word = binary_map_length_word;
  static_assert(sizeof record == length_word && binary_map_record_size == 2 * 4 + length_word,
                "the record's six floats are its data bytes, in order and without padding");
  std::memcpy(out32, &length_word, 4);
  std::memcpy(out32 + 4, &record, sizeof record);
  std::memcpy(out32 + 4 + sizeof record, &length_word, 4);
}

}  // namespace cavmap
