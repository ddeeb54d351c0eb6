// The names of a run's files: the table's name field as the dialog takes it, and the maps
// and their record named after the table.
#pragma once

#include <cstddef>
#include <string>

namespace cavmap {

inline constexpr std::size_t name_field_width = 16;  // FNAME, at the least

// The name field FNAME holds the name whole: a short name is padded to 16 characters, a
// longer one is not cut, so that the file opened is always the file named.
std::string name_field(const std::string& name);

// The map names BFMNAME and ASCNAME are the table's whole name, without the blanks that pad
// the name field, followed by the extension, padded to 20 characters when shorter. Blanks
// inside the name belong to it, as they do to the file opened, and a path keeps its folders,
// so the maps always go beside the table under its name.
std::string binary_map_name(const std::string& FNAME);
std::string text_map_name(const std::string& FNAME);

// The record is named after the binary map, which it describes first of all.
std::string record_name(const std::string& BFMNAME);

}  // namespace cavmap
