// The layouts of a map's records, as the map writes them and as the reader recognises a map
// given in place of a table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace cavmap {

// A point has six components: EX, EY, EZ, BX, BY, BZ.
inline constexpr std::size_t map_record_components = 6;

// The binary map: per point the length word 24 (the data bytes that follow), the six
// components as 4-byte reals, and the length word again, in the byte order of the machine
// that wrote the map.
inline constexpr std::uint32_t binary_map_length_word = 4 * map_record_components;  // 24
inline constexpr std::size_t binary_map_record_size = 2 * 4 + binary_map_length_word;  // 32

// The text map: per point one line of six fields, each a blank and 13 characters (a
// fixed-point number with 7 decimals), then a line feed.
inline constexpr std::size_t text_map_field_width = 13;
inline constexpr int text_map_decimals = 7;
inline constexpr std::size_t text_map_line_size =
    map_record_components * (1 + text_map_field_width) + 1;  // 85
// The same line as the format the failure report names for a text map write.
inline constexpr std::string_view text_map_format = "(6(1X,F13.7))";
static_assert(map_record_components == 6 && text_map_field_width == 13 && text_map_decimals == 7,
              "text_map_format spells the text map's layout");

}  // namespace cavmap
