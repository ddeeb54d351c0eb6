/*
 * Makes a byte string the entire contents of a named file, in a way chosen by what the name holds
 * now. A folder is refused, a device or pipe is written directly, and a regular or absent file
 * gets its bytes through a uniquely named neighbour that then takes the name. Until that last step
 * a failure discards only the neighbour.
 */
#include "runtime/whole_file.h"

#include <cstdint>

#include "platform/platform.h"

namespace cavmap {
namespace {

using Outcome = WholeFileWrite::Outcome;

WholeFileWrite failed() {
  return {Outcome::failed, platform::last_error_text()};
}

WholeFileWrite not_opened(const platform::OutputOpening& opening) {
  if (opening.read_only) return {Outcome::read_only};
  return {Outcome::failed, opening.reason};
}

// The bytes written to `file`; the system's reason when they cannot be.
WholeFileWrite write_all(platform::File file, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::int64_t wrote = platform::write(file, bytes.data() + done, bytes.size() - done);
    // A write may take only part of the bytes, so the loop goes on from `done`. Zero counts as a
    // failure, since repeating it might never end.
    if (wrote <= 0) return failed();
    done += static_cast<std::size_t>(wrote);
  }
  return {};
}

}  // namespace

std::string new_file_prefix(const std::string& name, const std::string& folder) {
  constexpr std::size_t longest_part = 200;
  std::string prefix(1, '.');
  // `folder` must be the leading part of `name`, separator included: "maps/a.bfm" with "maps/"
  // gives ".a.bfm.cavmap-".
  prefix.append(name, folder.size(), longest_part);
  prefix.append(".cavmap-");
  return prefix;
}

WholeFileWrite replace_file_whole(const std::string& name, std::string_view bytes) {
  const platform::Entry old = platform::entry_at(name);
  if (old == platform::Entry::folder) return {Outcome::folder};
  if (old == platform::Entry::other) {
    const platform::OutputOpening opening = platform::open_output(name);
    if (!opening.opened.file.is_open()) return not_opened(opening);
    WholeFileWrite written = write_all(opening.opened.file, bytes);
    platform::close(opening.opened.file);
    return written;
  }
  if (old == platform::Entry::regular) {
    // An old file fails as it would be written in place, and is not touched here.
    const platform::OutputOpening probe = platform::open_output(name);
    if (!probe.opened.file.is_open()) return not_opened(probe);
    platform::close(probe.opened.file);
  }
  const std::string folder = platform::folder_of(name);
  std::string made;
  const platform::Opened created =
      platform::create_unique(folder, new_file_prefix(name, folder), made);
  if (!created.file.is_open()) return failed();
  WholeFileWrite written = write_all(created.file, bytes);
  // Permissions are copied before the new file takes the name, so the new contents never stand
  // there with others.
  if (written && old == platform::Entry::regular &&
      !platform::copy_permissions(created.file, name)) {
    written = failed();
  }
  if (written && !platform::replace(created.file, made, name)) written = failed();
  if (!written) {
    platform::discard(created.file, made.c_str());
    return written;
  }
  platform::close(created.file);
  return written;
}

}  // namespace cavmap
