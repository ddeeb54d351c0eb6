// The few things Linux and Windows do differently: files and the console, the scratch file,
// the events that end a run, and the file operations that replace a file whole. One source
// file per system implements them (platform_posix.cpp, platform_windows.cpp); nothing else
// in the program asks which system it runs on.
//
// File names are UTF-8 byte strings on every system. Every operation that fails leaves the
// system's reason for last_error_text(), which must be asked at once, before any other call.
// The operations marked "safe in an ending reaction" may be called from the reaction to an
// interrupt (see catch_ending_events): they take no lock and allocate nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cavmap::platform {

// An open file or console channel: a descriptor on POSIX, a handle on Windows. Both fit an
// intptr_t, and -1 means none on both.
struct File {
  std::intptr_t id = -1;
  bool is_open() const { return id != -1; }
  friend bool operator==(File, File) = default;
};

File standard_input();
File standard_output();
File standard_error();
// A terminal or console window, where each line should be shown as it ends.
bool is_terminal(File file);

// A file that was opened, and whether it is a regular file: one that can be read and
// written at explicit offsets. A pipe, terminal or device is read and written in sequence.
struct Opened {
  File file;
  bool regular = false;
};

// Opens an existing file for reading. Not open, with nothing created or changed, when the
// file is missing (or the name empty), is a folder, or cannot be read; last_failure()
// and last_error_text() then say which.
Opened open_existing(const std::string& name);

// Opens a file for writing without emptying it, creating it when missing with the
// permissions a new file gets in its folder.
struct OutputOpening {
  Opened opened;           // open when the file can be written
  bool read_only = false;  // not open: the file exists but may only be read
  std::string reason;      // not open and not read_only: the system's reason
};
OutputOpening open_output(const std::string& name);

// The folder of the scratch file: TMPDIR when it is set and not empty, else the system's
// folder for temporary files (/tmp; on Windows the folder of TMP or TEMP).
std::string scratch_folder();
// How the user names that folder's setting, for a message: "TMPDIR (or /tmp)".
std::string_view scratch_folder_setting();
// The name a scratch file in `folder` gets, with each character of its unique part an 'X'.
// It is as long as the name create_scratch makes from it.
std::string scratch_name_template(std::string_view folder);
// Creates a new, empty file readable and writable only by the user, from the template
// (replacing its X's; the name made is left in `name`). The file has no name any more by
// the time the call returns, or loses it when its last handle closes however the process
// ends: no end of the run can leave it behind. Not open on failure.
File create_scratch(std::string& name);

// Reading and writing. The counts are bytes done; -1 is a failure. A read of 0 bytes is the
// end of the file. Interrupted calls are retried. The _at forms work at an explicit offset
// of a regular file, whose own position the program never uses (a far read may move it).
std::int64_t read(File file, char* data, std::size_t size);
std::int64_t read_at(File file, char* data, std::size_t size, std::int64_t offset);
std::int64_t write(File file, const char* data,
                   std::size_t size) noexcept;  // safe in an ending reaction
std::int64_t write_at(File file, const char* data, std::size_t size,
                      std::int64_t offset) noexcept;  // safe in an ending reaction
// Writes as much of the bytes as the file takes without waiting long for a reader that has
// stopped reading: a pipe or socket that takes nothing for about a second gets no more of
// them. Any other file (a terminal, a regular file) is written as write() does. The count
// written; -1 when a failure came before any byte was written. Safe in an ending reaction.
std::int64_t write_unless_stalled(File file, const char* data, std::size_t size) noexcept;
// Cuts a regular file at `length` bytes. Safe in an ending reaction.
bool truncate(File file, std::int64_t length) noexcept;
// Safe in an ending reaction.
void close(File file) noexcept;
// All of the text on standard error, as far as it will go. Safe in an ending reaction.
void write_error_text(std::string_view text) noexcept;

// The system's own words for the last failure of this thread.
std::string last_error_text();

// The kinds of failure the run tells the user about in plain words, or acts on.
enum class Failure {
  other,
  missing,         // no such file or folder, or a path through a file
  folder,          // a folder where a file was meant
  not_permitted,   // no right to read, write or create it; a read-only file system
  no_space,        // the disk or the user's quota is full
  file_too_large,  // beyond the file size limit
};
// The kind of the last failure of this thread; ask at once, as last_error_text().
Failure last_failure();

// Replacing a file whole: the new contents go to a new file in the same folder, which then
// takes the old file's name in one step, so that a reader never sees half a file.
//
// The folder part of a path, with its last separator ("" for a bare name, "/" for the root;
// on Windows also "C:" and "\\").
std::string folder_of(std::string_view path);
// True when a new file can be created in `folder` ("" is the current folder).
bool can_create_in(const std::string& folder);
// Creates a new, empty file for writing under a unique name in `folder` ("" is the current
// folder): `prefix` followed by unique_part_length letters and digits. The file gets the
// permissions a new file gets there. The name made is left in `name`. Not open on failure.
//
// The file is in use from the moment it has its name until it is closed, so that no other
// run takes it for the leftover of a run that was killed (see remove_unused): on POSIX it
// holds an advisory lock, on Windows its handle lets nobody else delete or rename it.
Opened create_unique(const std::string& folder, std::string_view prefix, std::string& name);
inline constexpr std::size_t unique_part_length = 6;
// True when another open of the file `name`, which the still open `file` of create_unique
// holds in use, sees it in use. Where the system's locks are pretended or not kept (a
// browser's in-memory files, some network file systems) it does not: no file can then be
// told to be unused, and none may be removed as a leftover.
bool in_use_is_seen(File file, const std::string& name);
// The names in `folder` ("" is the current folder) that begin with `prefix` (as the system
// compares names), each with the folder before it. None when the folder cannot be read.
std::vector<std::string> names_beginning(const std::string& folder, std::string_view prefix);
// Removes the regular file `name` unless a running process holds it in use, as create_unique
// does. False when it is in use, no regular file, or cannot be removed.
bool remove_unused(const std::string& name);
// Gives `file` the permission bits of the existing file `model` (on Windows its read-only
// attribute). False on failure.
bool copy_permissions(File file, const std::string& model);
// What lies at a name: nothing, a regular file, a folder, or something else (a device, a
// pipe). Links are followed. `other` too when the name cannot be looked at; the reason is
// then last_error_text().
enum class Entry { none, regular, folder, other };
Entry entry_at(const std::string& name);
// Whether two names lead to one file (links followed), by the file's identity on its
// volume, not by the names' text. False when either cannot be looked at.
bool same_file(const std::string& one, const std::string& other);
// The folder's real path ("" is the current folder): absolute, every link and "." or ".."
// resolved, `/` between its parts and after its last, its root first ("/" on POSIX; "C:/"
// or "//server/share/" on Windows). Empty when it cannot be resolved.
std::string real_folder(const std::string& folder);
// How much of a real path is its root, as real_folder writes it.
std::size_t root_length(std::string_view real_path);
// Whether a name stands on its own, not relative to a folder (on Windows also "\\share"
// and "C:\"; a "/" or "\" at its start names the root of a drive).
bool is_absolute(std::string_view name);
// Hands everything written to `file` to the disk itself, so that it survives a power loss.
// False on failure.
bool flush_to_disk(File file);
// Gives the file `from` the name `to`, in one step, replacing a file of that name. Both
// must lie in the same folder (or at least on the same volume). `file`, when open, is the
// file `from` as create_unique made it: it stays open and in use through the renaming (on
// Windows it is renamed through its handle, which lets nobody else do it). False on failure.
bool replace(File file, const std::string& from, const std::string& to);
// A lock that makes the replacing of one table's maps and their record a single step for
// every other run that replaces the same maps: held from before the old record is removed
// until the last of the files has its new name, so that the files that stand afterwards are
// always one run's. `map_name` is the full name of one of the maps (on POSIX the lock is on
// its folder, on Windows a mutex named after its full path). Waits while another run holds
// it. Leaves no file anywhere. Where the lock cannot be had (a folder that may not be read)
// the run goes on without it; where the system only pretends to lock (a browser's in-memory
// files, emscripten's node files) it holds nothing. Held until unlock_maps, or the process's
// end.
struct MapsLock {
  std::intptr_t id = -1;
};
MapsLock lock_maps(const std::string& map_name);
void unlock_maps(MapsLock lock) noexcept;
// Removes the file of that name. False on failure. Safe in an ending reaction, given a
// name that stays in place (a string that is no longer changed).
bool remove(const char* name) noexcept;
// Removes the file `name` that the open `file` of create_unique holds in use, and closes it,
// in the order that leaves no moment at which another run could take it for unused. Safe in
// an ending reaction, given a name that stays in place.
void discard(File file, const char* name) noexcept;

// The program's arguments after its own name, each a name in UTF-8 as everywhere else in the
// program. On POSIX they are the bytes the program was given. On Windows they are the words
// of the wide (UTF-16) command line, split as the C library splits it, each made UTF-8, so
// that a name beyond the ANSI code page arrives whole, as it does on Linux. A word that has
// no UTF-8 form (half of a UTF-16 surrogate pair without the other half, which no name typed
// in a console or listed by the shell holds) is counted in `unpaired`: the first such
// argument's place, 1 for the first argument, 0 when there is none.
struct ProgramArguments {
  std::vector<std::string> words;
  std::size_t unpaired = 0;
};
ProgramArguments program_arguments(int argc, char** argv);

// The names one command-line argument stands for. Windows' command shells hand `*` and `?`
// to the program as typed, so on Windows an argument with either is a pattern, as a POSIX
// shell reads one: in each part between `/` or `\` separators, `*` matches any run of
// characters and `?` any one (letters' case aside, as Windows compares names), and a
// leading `.` only a `.` (`*.bfm` leaves out `.a.bfm`); a part before the last matches
// folders only. It stands for the names that match, sorted letters' case aside (ties by
// their bytes), each written as the argument writes its parts without `*` or `?`. An
// argument that matches nothing stands for itself, so that it fails later with its own
// message. On POSIX the shell has expanded the arguments already: each stands for itself.
std::vector<std::string> expand_wildcards(const std::string& argument);

// The events that end a run from outside its flow: the terminal's interrupt key (Ctrl-C,
// and Ctrl-Break on Windows), a request to end (a termination signal; closing the console
// window), and the faults that end it by the abort signal.
enum class EndingEvent { interrupt, termination, quit, floating_point, abort, trace_trap };
using EndingReaction = void (*)(EndingEvent) noexcept;
// From now on each event calls `reaction`, which must only use the operations marked safe
// above and must end the process. While it runs the main flow stands still and no other
// reaction starts. An interrupt or quit that was ignored when the process started stays
// ignored. A write to a console or pipe whose reader went away, or beyond the file size
// limit, fails as a write instead of ending the process.
void catch_ending_events(EndingReaction reaction);
// Held back from here on: the run ends in order and closes its files itself.
void hold_ending_events();
// Lets held events through again, for a hold over a few steps that must not be cut apart
// (a file and the record of its name). An event that came meanwhile is reacted to now.
void release_ending_events();
// Ends the process at once with `status`, without closing anything further.
[[noreturn]] void end_now(int status) noexcept;
// Ends the process by the abort signal (on Windows: status 3, as abort() gives).
[[noreturn]] void end_by_abort() noexcept;

}  // namespace cavmap::platform
