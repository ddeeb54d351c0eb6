// The platform layer on Linux and other POSIX systems: descriptors, pread/pwrite, a scratch
// file unlinked as soon as it exists, and signals.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/platform.h"
#include "platform/posix_system.h"

namespace cavmap::platform {
namespace {

int descriptor(File file) {
  return static_cast<int>(file.id);
}

File file_of(int fd) {
  return File{fd < 0 ? -1 : fd};
}

// A new file gets 0666 less the umask, as any program's new file does.
constexpr mode_t new_file_mode = 0666;

// The unique part of a new name: letters and digits drawn from the time, the process and a
// counter, so that two runs in one folder rarely even try the same name.
constexpr char name_letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

void fill_unique(char* begin, char* end) {
  static unsigned long long state = 0;
  if (state == 0) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    state = static_cast<unsigned long long>(now.tv_nsec) ^
            (static_cast<unsigned long long>(now.tv_sec) << 30) ^
            (static_cast<unsigned long long>(getpid()) << 40) ^ 1;
  }
  for (char* p = begin; p != end; ++p) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    *p = name_letters[(state >> 33) % (sizeof name_letters - 1)];
  }
}

// Creates `name` exclusively, its last `unique` characters drawn anew until the name is free.
int create_new(std::string& name, std::size_t unique, mode_t mode) {
  for (int attempt = 0; attempt < 1000; ++attempt) {
    fill_unique(name.data() + name.size() - unique, name.data() + name.size());
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

constexpr std::size_t unique_length = unique_part_length;

// Whether the bytes are UTF-8: no stray or missing continuation byte, no overlong form, no
// surrogate, nothing beyond U+10FFFF.
bool is_utf8(const unsigned char* p) {
  while (*p != 0) {
    const unsigned lead = *p++;
    if (lead < 0x80) continue;
    int more = 0;
    unsigned least = 0;
    unsigned code = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
      more = 1, least = 0x80, code = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
      more = 2, least = 0x800, code = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
      more = 3, least = 0x10000, code = lead & 0x07;
    } else {
      return false;
    }
    for (; more > 0; --more, ++p) {
      if ((*p & 0xc0) != 0x80) return false;
      code = (code << 6) | (*p & 0x3fU);
    }
    if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return false;
  }
  return true;
}

// Whether the system takes the path for itself rather than for another name. Every component
// must be short enough: NAME_MAX bytes. The kernel refuses a longer one with ENAMETOOLONG;
// emscripten's file system under node would cut it to its first NAME_MAX bytes and open
// another name, so the check is made here, the same for both, before a name is given to the
// system. Where the system reads names as UTF-8 only, a name that is not is refused too
// (EILSEQ; last_error_text says why). False with errno set.
bool name_taken_as_given(const char* path) {
  std::size_t length = 0;
  for (const char* p = path; *p != '\0'; ++p) {
    length = *p == '/' ? 0 : length + 1;
    if (length > NAME_MAX) {
      errno = ENAMETOOLONG;
      return false;
    }
  }
  if (names_are_utf8_only() && !is_utf8(reinterpret_cast<const unsigned char*>(path))) {
    errno = EILSEQ;
    return false;
  }
  return true;
}

bool name_taken_as_given(const std::string& path) {
  return name_taken_as_given(path.c_str());
}

bool is_regular(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

EndingReaction active_reaction = nullptr;

struct Catch {
  int signal;
  EndingEvent event;
};

constexpr Catch catches[] = {
    {SIGINT, EndingEvent::interrupt},
    {SIGTERM, EndingEvent::termination},
    // The terminal going away (its window closed, the connection lost) ends the run as a
    // request to end does, so the run's new map files are removed and old maps stay.
    {SIGHUP, EndingEvent::termination},
    {SIGQUIT, EndingEvent::quit},
    {SIGFPE, EndingEvent::floating_point},
    {SIGABRT, EndingEvent::abort},
    {SIGTRAP, EndingEvent::trace_trap},
};

void on_signal(int number) {
  for (const Catch& c : catches) {
    if (c.signal == number && active_reaction != nullptr) active_reaction(c.event);
  }
  _exit(1);
}

sigset_t ending_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (const Catch& c : catches) sigaddset(&set, c.signal);
  return set;
}

}  // namespace

File standard_input() {
  return File{STDIN_FILENO};
}
File standard_output() {
  return File{STDOUT_FILENO};
}
File standard_error() {
  return File{STDERR_FILENO};
}

bool is_terminal(File file) {
  return isatty(descriptor(file)) == 1;
}

Opened open_existing(const std::string& name) {
  if (name.empty()) {
    errno = ENOENT;
    return {};
  }
  if (!name_taken_as_given(name)) return {};
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat info {};
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
    ::close(fd);
    errno = error;
    return {};
  }
  return {file_of(fd), S_ISREG(info.st_mode)};
}

OutputOpening open_output(const std::string& name) {
  if (!name_taken_as_given(name)) return {{}, false, last_error_text()};
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, new_file_mode);
  if (fd >= 0) return {{file_of(fd), is_regular(fd)}, false, {}};
  const int error = errno;
  if ((error == EACCES || error == EROFS || error == EPERM) && ::access(name.c_str(), F_OK) == 0) {
    return {{}, true, {}};
  }
  return {{}, false, std::strerror(error)};
}

std::string scratch_folder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

std::string_view scratch_folder_setting() {
  return "TMPDIR (or /tmp)";
}

std::string scratch_name_template(std::string_view folder) {
  std::string name(folder);
  if (name.empty() || name.back() != '/') name += '/';
  return name + "cavmap" + std::string(unique_length, 'X');
}

File create_scratch(std::string& name) {
  if (!name_taken_as_given(name)) return {};
  const int fd = mkstemp(name.data());
  if (fd >= 0) ::unlink(name.c_str());
  return file_of(fd);
}

std::int64_t read(File file, char* data, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(descriptor(file), data, size);
    if (got >= 0 || errno != EINTR) return got;
  }
}

std::int64_t read_at(File file, char* data, std::size_t size, std::int64_t offset) {
  if (far_reads_seek() && offset > INT32_MAX) {
    // The file's position is the stream's own: nothing else reads this file meanwhile.
    if (::lseek(descriptor(file), offset, SEEK_SET) != offset) return -1;
    return read(file, data, size);
  }
  for (;;) {
    const ssize_t got = ::pread(descriptor(file), data, size, offset);
    if (got >= 0 || errno != EINTR) return got;
  }
}

std::int64_t write(File file, const char* data, std::size_t size) noexcept {
  for (;;) {
    const ssize_t done = ::write(descriptor(file), data, size);
    if (done >= 0 || errno != EINTR) return done;
  }
}

std::int64_t write_at(File file, const char* data, std::size_t size, std::int64_t offset) noexcept {
  for (;;) {
    const ssize_t done = ::pwrite(descriptor(file), data, size, offset);
    if (done >= 0 || errno != EINTR) return done;
  }
}

namespace {

// Milliseconds on a clock that only moves forward.
std::int64_t steady_milliseconds() noexcept {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

std::int64_t write_unless_stalled(File file, const char* data, std::size_t size) noexcept {
  const int fd = descriptor(file);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !(S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))) {
    return write(file, data, size);
  }
  // The descriptor stays blocking (its open file may be shared with the shell): a write is
  // made only once poll() says there is room, and a pipe with room takes PIPE_BUF bytes
  // without waiting; a socket is sent to without waiting at all.
  const bool socket = S_ISSOCK(info.st_mode);
  constexpr std::int64_t patience = 1000;
  std::size_t done = 0;
  std::int64_t give_up_at = steady_milliseconds() + patience;
  while (done < size) {
    const std::int64_t left = give_up_at - steady_milliseconds();
    if (left <= 0) break;
    pollfd ready{fd, POLLOUT, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(left));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) break;
    const std::size_t chunk = std::min<std::size_t>(size - done, PIPE_BUF);
    const ssize_t wrote = socket ? ::send(fd, data + done, chunk, MSG_DONTWAIT | MSG_NOSIGNAL)
                                 : ::write(fd, data + done, chunk);
    if (wrote < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return done > 0 ? static_cast<std::int64_t>(done) : -1;
    }
    done += static_cast<std::size_t>(wrote);
    give_up_at = steady_milliseconds() + patience;
  }
  return static_cast<std::int64_t>(done);
}

bool truncate(File file, std::int64_t length) noexcept {
  for (;;) {
    if (::ftruncate(descriptor(file), length) == 0) return true;
    if (errno != EINTR) return false;
  }
}

void close(File file) noexcept {
  if (file.is_open()) ::close(descriptor(file));
}

void write_error_text(std::string_view text) noexcept {
  while (!text.empty()) {
    const std::int64_t done = write(standard_error(), text.data(), text.size());
    if (done <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(done));
  }
}

std::string last_error_text() {
  if (errno == EILSEQ && names_are_utf8_only()) {
    return "this build opens only file names in UTF-8, and this name is not";
  }
  return std::strerror(errno);
}

Failure last_failure() {
  switch (errno) {
    case ENOENT:
    case ENOTDIR:
      return Failure::missing;
    case EISDIR:
      return Failure::folder;
    case EACCES:
    case EPERM:
    case EROFS:
      return Failure::not_permitted;
    case ENOSPC:
    case EDQUOT:
      return Failure::no_space;
    case EFBIG:
      return Failure::file_too_large;
    default:
      return Failure::other;
  }
}

std::string folder_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? std::string_view{}
                                                     : path.substr(0, slash + 1));
}

bool can_create_in(const std::string& folder) {
  return name_taken_as_given(folder) &&
         ::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) == 0;
}

namespace {

bool same_file(const struct stat& one, const struct stat& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Whether the name still leads to the open file.
bool still_named(int fd, const std::string& name) {
  struct stat held {};
  struct stat named {};
  return ::fstat(fd, &held) == 0 && ::lstat(name.c_str(), &named) == 0 && same_file(held, named);
}

bool lock_refused(int fd) {
  return ::flock(fd, LOCK_EX | LOCK_NB) != 0 && (errno == EWOULDBLOCK || errno == EAGAIN);
}

}  // namespace

// The lock is taken just after the file is made, so another run that looks at the folder
// meanwhile may find it unlocked and remove it (it holds the lock while it removes). The
// file is therefore given up and another made when its lock is held elsewhere, or when its
// name no longer leads to it once the lock is taken. A system without locks (flock fails
// otherwise, or pretends) leaves the file unlocked, and no run there removes leftovers.
Opened create_unique(const std::string& folder, std::string_view prefix, std::string& name) {
  name = folder;
  if (!name.empty() && name.back() != '/') name += '/';
  name.append(prefix).append(unique_length, 'X');
  if (!name_taken_as_given(name)) return {};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = create_new(name, unique_length, new_file_mode);
    if (fd < 0) return {};
    if (!lock_refused(fd) && still_named(fd, name)) return {file_of(fd), true};
    ::close(fd);
  }
  errno = EEXIST;
  return {};
}

bool in_use_is_seen(File file, const std::string& name) {
  const int probe = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (probe < 0) return false;
  struct stat held {};
  struct stat probed {};
  const bool seen = ::fstat(descriptor(file), &held) == 0 && ::fstat(probe, &probed) == 0 &&
                    same_file(held, probed) && lock_refused(probe);
  ::close(probe);
  return seen;
}

std::vector<std::string> names_beginning(const std::string& folder, std::string_view prefix) {
  std::vector<std::string> names;
  DIR* entries = ::opendir(folder.empty() ? "." : folder.c_str());
  if (entries == nullptr) return names;
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view leaf = entry->d_name;
    if (leaf.substr(0, prefix.size()) == prefix) names.push_back(path + std::string(leaf));
  }
  ::closedir(entries);
  return names;
}

std::vector<std::string> expand_wildcards(const std::string& argument) {
  return {argument};
}

ProgramArguments program_arguments(int argc, char** argv) {
  ProgramArguments arguments;
  for (int i = 1; i < argc; ++i) arguments.words.emplace_back(argv[i]);
  return arguments;
}

// Opened without following a link and without waiting for a pipe's writer; the lock shows
// whether a run holds it, and is held while the name, checked to lead to the same file, is
// removed.
bool remove_unused(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat held {};
  const bool removed = ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
                       ::flock(fd, LOCK_EX | LOCK_NB) == 0 && still_named(fd, name) &&
                       ::unlink(name.c_str()) == 0;
  ::close(fd);
  return removed;
}

bool copy_permissions(File file, const std::string& model) {
  struct stat info {};
  if (!name_taken_as_given(model)) return false;
  if (::stat(model.c_str(), &info) != 0) return false;
  return ::fchmod(descriptor(file), info.st_mode & 07777) == 0;
}

Entry entry_at(const std::string& name) {
  if (!name_taken_as_given(name)) return Entry::other;
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0) return errno == ENOENT ? Entry::none : Entry::other;
  if (S_ISREG(info.st_mode)) return Entry::regular;
  return S_ISDIR(info.st_mode) ? Entry::folder : Entry::other;
}

bool same_file(const std::string& one, const std::string& other) {
  if (!name_taken_as_given(one) || !name_taken_as_given(other)) return false;
  struct stat first {};
  struct stat second {};
  return ::stat(one.c_str(), &first) == 0 && ::stat(other.c_str(), &second) == 0 &&
         same_file(first, second);
}

std::string real_folder(const std::string& folder) {
  const std::string name = folder.empty() ? std::string(".") : folder;
  if (!name_taken_as_given(name)) return {};
  char* resolved = ::realpath(name.c_str(), nullptr);
  if (resolved == nullptr) return {};
  std::string real = resolved;
  std::free(resolved);
  if (real.empty() || real.back() != '/') real += '/';
  return real;
}

std::size_t root_length(std::string_view real_path) {
  return !real_path.empty() && real_path.front() == '/' ? 1 : 0;
}

bool is_absolute(std::string_view name) {
  return !name.empty() && name.front() == '/';
}

bool flush_to_disk(File file) {
  for (;;) {
    if (::fsync(descriptor(file)) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// The file stays open and locked: a file renamed on POSIX keeps its open descriptors.
bool replace(File, const std::string& from, const std::string& to) {
  if (!name_taken_as_given(from) || !name_taken_as_given(to)) return false;
  return ::rename(from.c_str(), to.c_str()) == 0;
}

// flock on an open descriptor of the folder: a lock of the folder itself, so that no lock
// file stands beside the maps, and one that the system drops when the process ends however
// it ends.
MapsLock lock_maps(const std::string& map_name) {
  const std::string folder = folder_of(map_name);
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {};
  for (;;) {
    if (::flock(fd, LOCK_EX) == 0) return {fd};
    if (errno != EINTR) break;
  }
  ::close(fd);
  return {};
}

void unlock_maps(MapsLock lock) noexcept {
  if (lock.id >= 0) ::close(static_cast<int>(lock.id));
}

bool remove(const char* name) noexcept {
  if (!name_taken_as_given(name)) return false;
  return ::unlink(name) == 0;
}

// The name goes while the lock is still held.
void discard(File file, const char* name) noexcept {
  ::unlink(name);
  close(file);
}

void catch_ending_events(EndingReaction reaction) {
  active_reaction = reaction;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
  for (const Catch& c : catches) {
    struct sigaction previous {};
    if (sigaction(c.signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = on_signal;
    // While one reaction closes the files, no other may start.
    action.sa_mask = ending_signals();
    sigaction(c.signal, &action, nullptr);
  }
}

void hold_ending_events() {
  const sigset_t set = ending_signals();
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

void release_ending_events() {
  const sigset_t set = ending_signals();
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void end_now(int status) noexcept {
  _exit(status);
}

void end_by_abort() noexcept {
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  sigaction(SIGABRT, &plain, nullptr);
  sigset_t abort_only;
  sigemptyset(&abort_only);
  sigaddset(&abort_only, SIGABRT);
  sigprocmask(SIG_UNBLOCK, &abort_only, nullptr);
  raise(SIGABRT);
  _exit(1);
}

}  // namespace cavmap::platform
