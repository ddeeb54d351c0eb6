// A file given to the check as the map that is something else: a field table, a text map,
// a map's record, or text of another kind. Told by the reader's own recognition of tables
// and of cavmap's outputs, so that the user hears what the file is and what to give instead
// rather than a fault of a map it never was.
#pragma once

#include <optional>
#include <string>

namespace cavmap {

// The one line (with the file's name) that says what `path` is instead of a map and what to
// give, or nothing when the file may be a map after all (it begins with a map record's length
// word, in either byte order, or is shorter than one) or cannot be looked at again (not a
// regular file): its fault as a map then says the rest.
std::optional<std::string> not_a_map(const std::string& path);

}  // namespace cavmap
