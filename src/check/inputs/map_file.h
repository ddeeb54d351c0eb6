// The binary map read back whole: 150579 framed records of six components, each checked.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "map/output_mesh.h"

namespace cavmap {

inline constexpr int map_components = 6;  // EX, EY, EZ, BX, BY, BZ
inline constexpr const char* component_names[map_components] = {"EX", "EY", "EZ",
                                                                 "BX", "BY", "BZ"};

// The map's values in file order: planes in the order the side wrote them, then rows (y),
// then columns (x), then the six components.
struct MapField {
  std::vector<float> values;

  static std::size_t at(int plane, int row, int column, int component = 0) {
    return ((static_cast<std::size_t>(plane) * map_rows + static_cast<std::size_t>(row)) *
                map_columns +
            static_cast<std::size_t>(column)) *
               map_components +
           static_cast<std::size_t>(component);
  }
  float operator()(int plane, int row, int column, int component) const {
    return values[at(plane, row, column, component)];
  }
};

// The map, or why the file is not one (one line without its name).
struct MapRead {
  MapField field;
  std::string fault;
};
MapRead read_map_file(const std::string& path);
// The same from the file's bytes.
MapRead map_from_bytes(const std::string& bytes);

}  // namespace cavmap
