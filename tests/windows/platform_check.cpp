// The Windows platform layer's file operations, run under Wine in a folder it is given:
// folder names, unique files held in use, replacing a file whole, removing one, the scratch
// file.
// Exit status 0 when every check holds; each failed check is one line.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace {

int failures = 0;

void check(bool holds, const std::string& what) {
  if (!holds) {
    ++failures;
    std::printf("FAILED: %s\n", what.c_str());
  }
}

std::string contents(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool exists(const std::string& name) {
  return std::ifstream(name).good();
}

}  // namespace

int main(int argc, char* argv[]) {
  namespace platform = cavmap::platform;
  if (argc != 2) {
    std::printf("usage: platform_check FOLDER\n");
    return 64;
  }
  const std::string folder = argv[1];  // a folder whose name holds a blank

  check(platform::folder_of("cav.txt").empty(), "folder_of a bare name");
  check(platform::folder_of("C:cav.txt") == "C:", "folder_of a name on a drive");
  check(platform::folder_of("C:\\my cells\\..\\b/cav.txt") == "C:\\my cells\\..\\b/",
        "folder_of a path with both separators");
  check(platform::can_create_in(folder), "can_create_in the folder");
  check(!platform::can_create_in(folder + "\\missing"), "can_create_in a missing folder");

  // A map replaced whole: a new file beside it, then renamed over it.
  const std::string map = folder + "\\OUT SF7.TXT.bfm";
  std::ofstream(map, std::ios::binary) << "old map, longer than the new one";
  std::string first;
  std::string second;
  const platform::Opened made = platform::create_unique(folder, ".OUT SF7.TXT.bfm.", first);
  const platform::Opened other = platform::create_unique(folder, ".OUT SF7.TXT.bfm.", second);
  check(made.file.is_open() && other.file.is_open(),
        "create_unique: " + platform::last_error_text());
  check(first != second, "create_unique gives two names");
  check(platform::folder_of(first) == folder + "\\", "create_unique's folder: " + first);
  check(platform::write_at(made.file, "new map", 7, 0) == 7, "write_at the new file");
  check(platform::copy_permissions(made.file, map), "copy_permissions");
  // Renamed while still open, through its handle, as a run does before it closes its maps.
  check(platform::replace(made.file, first, map), "replace: " + platform::last_error_text());
  check(platform::in_use_is_seen(made.file, map), "the renamed file is still in use");
  platform::close(made.file);
  check(contents(map) == "new map", "the map holds the new contents: " + contents(map));
  check(!exists(first), "the new file's own name is gone");
  // A file in use is listed, but nobody removes it; once closed it is a leftover.
  const std::vector<std::string> listed = platform::names_beginning(folder, ".out sf7.txt.bfm.");
  check(listed == std::vector<std::string>{second}, "names_beginning lists the file in use");
  check(!platform::remove(second.c_str()), "remove a file in use fails");
  check(!platform::remove_unused(second), "remove_unused leaves a file in use");
  platform::close(other.file);
  check(platform::remove_unused(second), "remove_unused removes a closed file");
  check(!exists(second), "the removed file is gone");
  check(!platform::remove(second.c_str()), "remove a missing file fails");
  std::string third;
  const platform::Opened dropped = platform::create_unique(folder, ".OUT SF7.TXT.asc.", third);
  platform::discard(dropped.file, third.c_str());
  check(!exists(third), "a discarded file is gone");
  check(!platform::replace(platform::File{}, folder + "\\no such", map),
        "replace from a missing file fails");
  check(contents(map) == "new map", "a failed replace leaves the map");

  // The maps' lock: another holder of the same maps, named in another case, waits until the
  // first lets go (a thread is another holder of a mutex).
  const platform::MapsLock held = platform::lock_maps(map);
  check(held.id != -1, "lock_maps");
  std::atomic<bool> second_has_it{false};
  std::thread second_holder([&] {
    std::string other_spelling = map;
    for (char& c : other_spelling) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    const platform::MapsLock lock = platform::lock_maps(other_spelling);
    second_has_it = lock.id != -1;
    platform::unlock_maps(lock);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  check(!second_has_it, "a second lock of the same maps waits");
  platform::unlock_maps(held);
  second_holder.join();
  check(second_has_it, "the second lock is taken once the first is let go");

  // The scratch file: a name in the folder while open, gone when closed.
  std::string scratch = platform::scratch_name_template(folder);
  const platform::File file = platform::create_scratch(scratch);
  check(file.is_open(), "create_scratch: " + platform::last_error_text());
  check(scratch.find("XXXXXX") == std::string::npos, "the scratch name is made: " + scratch);
  check(platform::write(file, "line\n", 5) == 5, "write the scratch file");
  check(platform::truncate(file, 2), "truncate the scratch file");
  char back[8] = {};
  check(platform::read_at(file, back, sizeof back, 0) == 2, "read the cut scratch file");
  platform::close(file);
  check(!exists(scratch), "the scratch file is gone after its close");

  std::printf("%d checks failed\n", failures);
  return failures == 0 ? 0 : 1;
}
