// The binary map: one framed record of 32 bytes per map point, the form PARMELA loads.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "map/map_record.h"

namespace cavmap {

inline constexpr std::size_t binary_map_record_size = 32;

// Writes exactly binary_map_record_size bytes to out32: the length word 24 (the data bytes
// that follow), the six components EX, EY, EZ, BX, BY, BZ as their float bit patterns, and
// the length word again, all in the native byte order. The patterns are copied unchanged,
// so a negative zero, an infinity or a not-a-number keeps its exact bits.
inline void encode_binary_record(const MapRecord& record, unsigned char* out32) {
  constexpr std::uint32_t length_word = 24;
  const std::uint32_t words[] = {length_word,
                                 std::bit_cast<std::uint32_t>(record.EX),
                                 std::bit_cast<std::uint32_t>(record.EY),
                                 std::bit_cast<std::uint32_t>(record.EZ),
                                 std::bit_cast<std::uint32_t>(record.BX),
                                 std::bit_cast<std::uint32_t>(record.BY),
                                 std::bit_cast<std::uint32_t>(record.BZ),
                                 length_word};
  static_assert(sizeof words == binary_map_record_size);
  std::memcpy(out32, words, sizeof words);
}

}  // namespace cavmap
