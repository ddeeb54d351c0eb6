// What the reader tells about the table beyond the grid it fills: its format, the unit its
// lengths are labelled in, the frequency it states, the size of its mesh and the nodes it
// left out. Only the map's record reads it; the conversion itself never learns the format.
#pragma once

#include <cstdint>
#include <optional>

#include "reader/table_format.h"

namespace cavmap {

enum class LengthUnit { cm, mm };

struct TableDescription {
  TableFormat format = TableFormat::shy;
  LengthUnit length_unit = LengthUnit::cm;  // as the table labels its lengths
  std::optional<float> frequency_mhz;       // stated by a T7 file
  std::int32_t nodes_r = 0;                 // the logical Nr x Nz of the mesh report
  std::int32_t nodes_z = 0;
  std::int64_t missing_nodes = 0;  // nodes of the mesh that no record reached
};

}  // namespace cavmap
