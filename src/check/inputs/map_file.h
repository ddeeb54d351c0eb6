// The binary map file read back whole, through the map's own decoder.
#pragma once

#include <string>

#include "map/binary_map.h"

namespace cavmap {

// The map, or why the file is not one (one line without its name).
MapRead read_map_file(const std::string& path);

}  // namespace cavmap
