#include "record/file_bytes.h"

#include "platform/platform.h"

namespace cavmap {

std::string FileBytes::why() const {
  switch (outcome) {
    case Outcome::missing:
      return "No such file or directory";
    case Outcome::folder:
      return "Is a directory";
    case Outcome::unreadable:
      return reason;
    case Outcome::read:
      break;
  }
  return {};
}

namespace {

// The file open for reading, or the outcome that says why it is not.
platform::Opened open_for_reading(const std::string& name, FileBytes& file) {
  platform::Opened opened = platform::open_existing(name);
  if (!opened.file.is_open()) {
    switch (platform::last_failure()) {
      case platform::Failure::missing:
        file.outcome = FileBytes::Outcome::missing;
        break;
      case platform::Failure::folder:
        file.outcome = FileBytes::Outcome::folder;
        break;
      default:
        file.outcome = FileBytes::Outcome::unreadable;
        file.reason = platform::last_error_text();
        break;
    }
  }
  return opened;
}

// Reads the open file to its end, handing each block to `take`, and closes it.
template <typename Take>
void read_to_end(const platform::Opened& opened, FileBytes& file, Take&& take) {
  char block[1 << 16];
  while (true) {
    const std::int64_t got = platform::read(opened.file, block, sizeof block);
    if (got < 0) {
      file.outcome = FileBytes::Outcome::unreadable;
      file.reason = platform::last_error_text();
      platform::close(opened.file);
      return;
    }
    if (got == 0) break;
    take(block, got);
    file.size += got;
  }
  platform::close(opened.file);
  file.outcome = FileBytes::Outcome::read;
}

}  // namespace

FileBytes read_file_bytes(const std::string& name, std::int64_t limit) {
  FileBytes file;
  const platform::Opened opened = open_for_reading(name, file);
  if (!opened.file.is_open()) return file;
  // A limited read keeps room for all it may keep at once (a map: 4.8 MB), so that the
  // bytes are copied once.
  constexpr std::int64_t room = std::int64_t{1} << 24;
  if (limit <= room) file.bytes.reserve(static_cast<std::size_t>(limit));
  read_to_end(opened, file, [&file, limit](const char* block, std::int64_t got) {
    if (file.size < limit) {
      const std::int64_t keep = got < limit - file.size ? got : limit - file.size;
      file.bytes.append(block, static_cast<std::size_t>(keep));
    }
  });
  return file;
}

FileBytes read_file_blocks(const std::string& name,
                           const std::function<void(std::string_view)>& take) {
  FileBytes file;
  const platform::Opened opened = open_for_reading(name, file);
  if (!opened.file.is_open()) return file;
  read_to_end(opened, file, [&take](const char* block, std::int64_t got) {
    take(std::string_view(block, static_cast<std::size_t>(got)));
  });
  return file;
}

}  // namespace cavmap
