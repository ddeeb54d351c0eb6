// The size of the Cartesian map: 39 columns in x, 39 rows in y and 99 planes along z,
// whatever the table. The reader's mesh report and the map builder both measure by it.
#pragma once

#include <cstdint>

namespace cavmap {

inline constexpr std::int32_t map_columns = 39;
inline constexpr std::int32_t map_rows = 39;
inline constexpr std::int32_t map_planes = 99;
inline constexpr std::int32_t map_points = map_columns * map_rows * map_planes;  // 150579

}  // namespace cavmap
