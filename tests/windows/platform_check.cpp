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

#include <windows.h>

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

  // Map arguments with `*` and `?`, which Command Prompt hands over as typed: the long
  // names that match, letters' case aside, sorted, in any part of the path; a short name
  // (AB~1.BFM for ab.bfmx) or a hidden name matches only as a POSIX shell would match it.
  const std::string maps = folder + "\\maps";
  CreateDirectoryA(maps.c_str(), nullptr);
  // One folder per run (and a file that only looks like one).
  CreateDirectoryA((maps + "\\run 1").c_str(), nullptr);
  CreateDirectoryA((maps + "\\run 2").c_str(), nullptr);
  for (const char* name : {"b.bfm", "A.bfm", "c.BFM", "a.bfm.json", "ab.bfmx", ".hidden.bfm",
                           "\xc3\xa9t\xc3\xa9 1.bfm", "ba.bfm", "run 3", "run 1\\OUTSF7.TXT.bfm",
                           "run 2\\OUTSF7.TXT.bfm", "run 2\\OUTSF7.TXT.bfm.json"}) {
    const platform::OutputOpening made_file = platform::open_output(maps + "\\" + name);
    check(made_file.opened.file.is_open(), std::string("open_output ") + name);
    platform::close(made_file.opened.file);
  }
  using Names = std::vector<std::string>;
  const auto in_maps = [&](std::initializer_list<const char*> names) {
    Names whole;
    for (const char* name : names) whole.push_back(maps + "\\" + name);
    return whole;
  };
  const auto expanded = [](const std::string& argument) {
    std::string shown;
    for (const std::string& name : platform::expand_wildcards(argument)) shown += " [" + name + "]";
    return argument + " ->" + shown;
  };
  const struct {
    std::string argument;
    Names names;
  } wildcard_cases[] = {
      {maps + "\\*.bfm", in_maps({"A.bfm", "b.bfm", "ba.bfm", "c.BFM", "\xc3\xa9t\xc3\xa9 1.bfm"})},
      {maps + "/?.bfm", {maps + "/A.bfm", maps + "/b.bfm", maps + "/c.BFM"}},
      {maps + "\\B*", in_maps({"b.bfm", "ba.bfm"})},
      {maps + "\\.*", in_maps({".hidden.bfm"})},
      {maps + "\\*.json", in_maps({"a.bfm.json"})},
      {maps + "\\*.bfm*", in_maps({"A.bfm", "a.bfm.json", "ab.bfmx", "b.bfm", "ba.bfm", "c.BFM",
                                  "\xc3\xa9t\xc3\xa9 1.bfm"})},
      {maps + "\\*.asc", {maps + "\\*.asc"}},
      {maps + "\\run ?/*.bfm", in_maps({"run 1/OUTSF7.TXT.bfm", "run 2/OUTSF7.TXT.bfm"})},
      {maps + "\\run *", in_maps({"run 1", "run 2", "run 3"})},
      {maps + "\\RUN *\\", in_maps({"run 1\\", "run 2\\"})},
      {folder + "\\m*\\a.bfm", {folder + "\\maps\\a.bfm"}},
      {folder + "\\x*\\a.bfm", {folder + "\\x*\\a.bfm"}},
      {maps + "\\b.bfm", {maps + "\\b.bfm"}},
      {"no such folder\\*.bfm", {"no such folder\\*.bfm"}},
  };
  for (const auto& wildcard_case : wildcard_cases) {
    check(platform::expand_wildcards(wildcard_case.argument) == wildcard_case.names,
          "expand_wildcards " + expanded(wildcard_case.argument));
  }
  // From the current folder, the names as they are, without a folder.
  SetCurrentDirectoryA(maps.c_str());
  check(platform::expand_wildcards("?.BFM") == Names{"A.bfm", "b.bfm", "c.BFM"},
        "expand_wildcards in the current folder: " + expanded("?.BFM"));
  check(platform::expand_wildcards("run*\\*.bfm") ==
            Names{"run 1\\OUTSF7.TXT.bfm", "run 2\\OUTSF7.TXT.bfm"},
        "expand_wildcards in folders of the current folder: " + expanded("run*\\*.bfm"));
  const std::string drive = folder.substr(0, 2);  // "Z:", whose current folder is this one
  check(platform::expand_wildcards(drive + "?.bfm") ==
            Names{drive + "A.bfm", drive + "b.bfm", drive + "c.BFM"},
        "expand_wildcards on the current folder of a drive: " + expanded(drive + "?.bfm"));

  std::printf("%d checks failed\n", failures);
  return failures == 0 ? 0 : 1;
}
