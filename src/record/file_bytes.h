// A whole file read into memory, or the system's reason why it cannot be.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

namespace cavmap {

struct FileBytes {
  enum class Outcome { read, missing, folder, unreadable };
  Outcome outcome = Outcome::missing;
  std::string bytes;       // at most the limit asked for
  std::int64_t size = 0;   // the whole file's, even beyond the limit
  std::string reason;  // the system's words, for a file that is there but cannot be read

  explicit operator bool() const { return outcome == Outcome::read; }
  // "No such file or directory", "Is a folder" or the system's reason, for a message.
  std::string why() const;
};

// Bytes beyond `limit` are counted, not kept.
FileBytes read_file_bytes(const std::string& name,
                          std::int64_t limit = std::numeric_limits<std::int64_t>::max());

// The same without keeping any: each block read is handed to `take` as it comes (in blocks
// of up to 64 KB), so a large file is looked at without a copy of it in memory.
FileBytes read_file_blocks(const std::string& name,
                           const std::function<void(std::string_view)>& take);

}  // namespace cavmap
