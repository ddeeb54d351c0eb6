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

// The maps named by --output: NAME taken whole, blanks and folders included, followed by
// the extension, padded to 20 characters when shorter.
std::string named_binary_map(const std::string& NAME);
std::string named_text_map(const std::string& NAME);

// How the record names its table, so that a reader finds the table from the record's folder
// as long as neither moves: the bare name when both lie in one folder (the real folders,
// links resolved, are compared), else the path from the record's folder up and down to the
// table's, with "/" between its parts on every system; where no such path exists (another
// drive or share) the table's absolute path. Where a folder cannot be resolved, the bare
// name, as when the maps go beside the table.
std::string table_name_in_record(const std::string& table, const std::string& record);

// The record is named after the binary map, which it describes first of all.
std::string record_name(const std::string& BFMNAME);

}  // namespace cavmap
