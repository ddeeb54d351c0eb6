// The endings of the names the conversion gives its outputs: TABLE.bfm, TABLE.asc and the
// record TABLE.bfm.json, as the driver names them, the reader knows a map given in place of
// a table, and the check finds the record and the table of a map.
#pragma once

#include <string_view>

namespace cavmap {

inline constexpr std::string_view binary_map_extension = ".bfm";
inline constexpr std::string_view text_map_extension = ".asc";
// After the binary map's whole name: TABLE.bfm.json.
inline constexpr std::string_view record_extension = ".json";
inline constexpr std::string_view record_of_map_extension = ".bfm.json";
static_assert(record_of_map_extension.substr(0, binary_map_extension.size()) ==
                      binary_map_extension &&
                  record_of_map_extension.substr(binary_map_extension.size()) == record_extension,
              "the record is named after the binary map");

}  // namespace cavmap
