/*
 * Gives a numbered stream one buffer that serves either reading or writing, over a file, pipe or
 * terminal. `buf_offset_` is the file position of the buffer's first byte; `rpos_` and `rend_`
 * bound the unread bytes, `wlen_` counts the unwritten ones, and to_reading() and to_writing()
 * hand the buffer over without losing the position. Repositionable files are accessed by explicit
 * offset, others in sequence. Failures are thrown, except that open_existing() returns its outcome
 * and emergency_close() ignores errors. An output needs close() to flush its last bytes and cut a
 * longer old file.
 */
#include "session/stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "session/fatal_failure.h"

namespace cavmap {
namespace {

std::string system_reason(int error) {
  return std::strerror(error);
}

bool is_regular(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

// Only trailing blanks go: "my cell.txt  " gives "my cell.txt". An all-blank field gives an empty
// name, which open_existing() reports as missing.
std::string file_name_of(std::string_view name_field) {
  const auto last = name_field.find_last_not_of(' ');
  return std::string(last == std::string_view::npos ? std::string_view{}
                                                    : name_field.substr(0, last + 1));
}

Stream::Stream(int unit, std::size_t buffer_size)
    // Left uninitialised: a page of the buffer is only touched when bytes go into it.
    : unit_(unit),
      buf_(std::make_unique_for_overwrite<char[]>(buffer_size)),
      capacity_(buffer_size) {}

// Neither flushes nor cuts: bytes still in the buffer are lost unless close() ran first.
// Descriptors 0 to 2 belong to the process and stay open.
Stream::~Stream() {
  if (fd_ > 2) ::close(fd_);
}

void Stream::attach_console(int fd) {
  fd_ = fd;
  terminal_ = isatty(fd) == 1;
  byte_at_a_time_ = fd == STDIN_FILENO;
  crlf_line_ends_ = byte_at_a_time_;
}

ExistingOpen Stream::open_existing(std::string_view file_name) {
  using Outcome = ExistingOpen::Outcome;
  name_ = file_name;
  if (name_.empty()) return {Outcome::missing};
  const int fd = ::open(name_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    // A path through a file names nothing, as a missing one does.
    if (error == ENOENT || error == ENOTDIR) return {Outcome::missing};
    if (error == EISDIR) return {Outcome::folder};
    return {Outcome::unreadable, error};
  }
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    return {Outcome::unreadable, error};
  }
  // Opening a folder read-only succeeds on POSIX systems, so it takes this test to tell it from a
  // file.
  if (S_ISDIR(info.st_mode)) {
    ::close(fd);
    return {Outcome::folder};
  }
  fd_ = fd;
  repositionable_ = S_ISREG(info.st_mode);
  return {Outcome::opened};
}

void Stream::open_output(std::string_view file_name) {
  name_ = file_name;
  // No O_TRUNC: a map that existed is only changed by a run that writes records to it.
  const int fd = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int error = errno;
    // F_OK asks only whether the name exists: an old file that may not be written defers the
    // failure to reserve_slow(), while a new one that cannot be created fails here.
    if ((error == EACCES || error == EROFS || error == EPERM) &&
        ::access(name_.c_str(), F_OK) == 0) {
      read_only_ = true;  // opens; the first write is the failure
      return;
    }
    fail_system("open", error);
  }
  fd_ = fd;
  repositionable_ = is_regular(fd);
}

void Stream::open_scratch(std::string_view directory) {
  std::string path(directory);
  if (path.empty() || path.back() != '/') path += '/';
  path += "cavmapXXXXXX";
  name_ = path;
  if (path.size() > 255) fail("open", "Temporary file name (TMPDIR?) too long");
  const int fd = mkstemp(path.data());
  if (fd < 0) fail_system("open", errno);
  // mkstemp has filled in the X's. Unlinking next leaves the file reachable only through its
  // descriptor, so its space is freed when that closes, even after a crash.
  name_ = path;
  ::unlink(path.c_str());
  fd_ = fd;
  repositionable_ = true;
}

void Stream::close() {
  if (!is_open()) return;
  if (mode_ == Mode::writing) flush();
  // Both values are taken before the reset below, since position() depends on the mode and the
  // buffer counts. The reset precedes the system calls, so a failed cut leaves the stream already
  // closed.
  const bool cut = last_write_ && repositionable_;
  const std::int64_t end = position();
  const int fd = fd_;
  fd_ = -1;
  read_only_ = false;
  mode_ = Mode::idle;
  rpos_ = rend_ = wlen_ = wcap_ = 0;
  buf_offset_ = 0;
  end_flag_ = false;
  last_write_ = false;
  if (fd < 0) return;
  // A map written over a longer file of the same name must end where this run's map ends.
  const bool cut_failed = cut && ftruncate(fd, end) != 0;
  ::close(fd);
  if (cut_failed) fail("endfile", "truncation failed in endfile");
}

int Stream::refill_peek() {
  return refill() ? static_cast<unsigned char>(buf_[rpos_]) : end_of_stream;
}

int Stream::refill_get() {
  return refill() ? static_cast<unsigned char>(buf_[rpos_++]) : end_of_stream;
}

bool Stream::refill() {
  if (fd_ < 0) return false;
  if (flush_before_reading_ != nullptr) flush_before_reading_->flush();
  to_reading();
  // The window moves on by its full length, which is right only once every buffered byte is
  // consumed: offset 8192 with 4096 bytes held reads next at 12288.
  buf_offset_ += static_cast<std::int64_t>(rend_);
  rpos_ = rend_ = 0;
  const std::size_t want = byte_at_a_time_ ? 1 : capacity_;
  for (;;) {
    const ssize_t got =
        repositionable_ ? pread(fd_, buf_.get(), want, buf_offset_) : ::read(fd_, buf_.get(), want);
    if (got >= 0) {
      rend_ = static_cast<std::size_t>(got);
      if (crlf_line_ends_ && got == 1 && buf_[0] == '\r') join_line_end();
      return got > 0;
    }
    if (errno != EINTR) fail_system("read", errno);
  }
}

// A CR has just been read on its own: the byte after it decides whether it ends the line.
// That byte is still on the same line (or is its line end), so reading it never takes a
// byte of the next line.
void Stream::join_line_end() {
  for (;;) {
    const ssize_t got = ::read(fd_, buf_.get() + 1, 1);
    if (got == 1 && buf_[1] == '\n') {
      buf_[0] = '\n';
      return;
    }
    if (got >= 0) {
      rend_ = 1 + static_cast<std::size_t>(got);  // a lone CR is an ordinary character
      return;
    }
    if (errno != EINTR) fail_system("read", errno);
  }
}

void Stream::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t part = bytes.size() < capacity_ ? bytes.size() : capacity_;
    std::memcpy(reserve(part), bytes.data(), part);
    commit(part);
    bytes.remove_prefix(part);
  }
}

char* Stream::reserve_slow(std::size_t size) {
  // Tested before `fd_`, because a read-only output has no descriptor either and would be reported
  // as not open.
  if (read_only_) fail("write start", "can't write file");
  if (fd_ < 0) fail("write", "stream is not open");
  to_writing();
  // An item is stored in one piece: with a capacity of 4096 and 4090 bytes waiting, an item of 10
  // first sends those out, then starts at the front of the buffer.
  if (wlen_ + size > wcap_) flush();
  if (size > wcap_) std::abort();  // a single item never exceeds the buffer
  return buf_.get() + wlen_;
}

void Stream::flush() {
  if (mode_ != Mode::writing || wlen_ == 0) return;
  const std::size_t pending = wlen_;
  write_out(buf_.get(), pending, buf_offset_);
  buf_offset_ += static_cast<std::int64_t>(pending);
  std::atomic_signal_fence(std::memory_order_release);
  wlen_ = 0;
}

void Stream::write_out(const char* data, std::size_t size, std::int64_t offset) {
  while (size > 0) {
    const ssize_t done =
        repositionable_ ? pwrite(fd_, data, size, offset) : ::write(fd_, data, size);
    if (done < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      wlen_ = 0;  // what could not be stored is dropped, so the closing does not retry it
      fail_system("write", error);
    }
    data += done;
    size -= static_cast<std::size_t>(done);
    offset += done;
  }
}

void Stream::to_reading() {
  if (mode_ == Mode::reading) return;
  if (mode_ == Mode::writing) flush();
  mode_ = Mode::reading;
  wcap_ = 0;
  rpos_ = rend_ = 0;
}

void Stream::to_writing() {
  if (mode_ == Mode::writing) return;
  // Reading ahead must not shift the write: with the buffer at offset 8192 and 100 of its bytes
  // consumed, writing starts at 8292, not after the last byte buffered.
  if (mode_ == Mode::reading) buf_offset_ += static_cast<std::int64_t>(rpos_);
  rpos_ = rend_ = 0;
  wlen_ = 0;
  wcap_ = capacity_;
  mode_ = Mode::writing;
}

std::int64_t Stream::position() const {
  switch (mode_) {
    case Mode::reading:
      return buf_offset_ + static_cast<std::int64_t>(rpos_);
    case Mode::writing:
      return buf_offset_ + static_cast<std::int64_t>(wlen_);
    case Mode::idle:
      break;
  }
  return buf_offset_;
}

void Stream::seek(std::int64_t target) {
  if (!repositionable_) fail("backspace", "can't backspace file");
  to_reading();
  end_flag_ = false;
  // A target inside the window, its end included, needs no new read: with offset 4096 and 4096
  // bytes held, target 5000 sets `rpos_` to 904.
  if (target >= buf_offset_ && target <= buf_offset_ + static_cast<std::int64_t>(rend_)) {
    rpos_ = static_cast<std::size_t>(target - buf_offset_);
    return;
  }
  buf_offset_ = target;
  rpos_ = rend_ = 0;
}

void Stream::read_back(char* data, std::size_t size, std::int64_t offset) {
  while (size > 0) {
    const ssize_t got = pread(fd_, data, size, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) fail("backspace", got < 0 ? system_reason(errno) : "end of file");
    data += got;
    size -= static_cast<std::size_t>(got);
    offset += got;
  }
}

void Stream::backspace() {
  if (!repositionable_) fail("backspace", "can't backspace file");
  // An end of file already met counts as a step of its own, so this call only takes that back and
  // leaves the position.
  if (end_flag_) {
    end_flag_ = false;
    return;
  }
  std::int64_t here = position();
  if (mode_ == Mode::writing) {
    flush();
    if (ftruncate(fd_, here) != 0) fail("endfile", "truncation failed in endfile");
    // The cut is made now; left set, this flag would make close() cut the file again at whatever
    // position reading had reached.
    last_write_ = false;
  }
  to_reading();
  if (here == 0) {
    seek(0);
    return;
  }
  char last = 0;
  read_back(&last, 1, here - 1);
  if (last != '\n') fail("backspace", "end of file");
  // Walk back from the line end before the current position to the one before it.
  std::int64_t start = here - 1;
  char chunk[4096];
  // For "ab\ncd\n" at position 6 the search covers the first 5 bytes, finds the line end at index
  // 2 and gives start 3. With no earlier line end, `start` falls to 0, the first line.
  while (start > 0) {
    const std::int64_t from = start > static_cast<std::int64_t>(sizeof chunk)
                                  ? start - static_cast<std::int64_t>(sizeof chunk)
                                  : 0;
    read_back(chunk, static_cast<std::size_t>(start - from), from);
    const void* hit = nullptr;
    for (std::int64_t i = start - from; i > 0; --i) {
      if (chunk[i - 1] == '\n') {
        hit = chunk + i - 1;
        break;
      }
    }
    if (hit != nullptr) {
      start = from + (static_cast<const char*>(hit) - chunk) + 1;
      break;
    }
    start = from;
  }
  seek(start);
}

// Runs inside a signal handler, so it tries each step once and avoids flush(), which can throw.
// The direct write does not advance `buf_offset_`, hence the cut adds `wlen_`. Leaving `fd_` at -1
// makes a second call do nothing.
void Stream::emergency_close() noexcept {
  const int fd = fd_;
  if (fd < 0) return;
  if (mode_ == Mode::writing && wlen_ > 0) {
    const std::size_t pending = wlen_;
    if (repositionable_) {
      [[maybe_unused]] const ssize_t ignored = pwrite(fd, buf_.get(), pending, buf_offset_);
    } else {
      [[maybe_unused]] const ssize_t ignored = ::write(fd, buf_.get(), pending);
    }
  }
  if (last_write_ && repositionable_) {
    [[maybe_unused]] const int ignored =
        ftruncate(fd, buf_offset_ + static_cast<std::int64_t>(mode_ == Mode::writing ? wlen_ : 0));
  }
  if (fd > 2) ::close(fd);
  fd_ = -1;
  wlen_ = 0;
}

void Stream::fail(const char* word, const std::string& reason) const {
  throw FatalFailure(word, reason, unit_);
}

void Stream::fail_system(const char* word, int error) const {
  throw FatalFailure(word, system_reason(error), unit_, error);
}

}  // namespace cavmap
