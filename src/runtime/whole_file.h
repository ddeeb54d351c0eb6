// A file replaced whole, the way the maps are: the new contents go to a new file beside the
// old one, which takes the old file's name in one step once written, so that a failure
// leaves the old file as it was and a reader never sees half a file.
#pragma once

#include <string>
#include <string_view>

namespace cavmap {

// The start of the name of the new file that will replace `name` (whose folder part is
// `folder`): hidden, and never ending like the file itself, so that no listing or pattern of
// maps takes it for one. Long names are shortened to leave room for the rest.
std::string new_file_prefix(const std::string& name, const std::string& folder);

// How writing a whole file went.
struct WholeFileWrite {
  enum class Outcome {
    written,
    folder,     // a folder has the name
    read_only,  // the old file, or the device, may only be read
    failed,     // the system's reason says why
  };
  Outcome outcome = Outcome::written;
  std::string reason = {};  // the system's words, for `failed`

  explicit operator bool() const { return outcome == Outcome::written; }
};

// `bytes` as the whole of the file `name`. A regular file (or a new one) is replaced whole;
// an old file keeps its permissions. A device or pipe is written where the name points.
WholeFileWrite replace_file_whole(const std::string& name, std::string_view bytes);

}  // namespace cavmap
