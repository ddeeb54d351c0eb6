#include "runtime/stream.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "fill/std_fill.h"
#include "runtime/fatal_failure.h"
#include "runtime/whole_file.h"

namespace cavmap {

std::string file_name_of(std::string_view name_field) {
  const auto last = name_field.find_last_not_of(' ');
  return std::string(last == std::string_view::npos ? std::string_view{}
                                                    : name_field.substr(0, last + 1));
}

Stream::Stream(int unit, std::size_t buffer_size)
    // Left uninitialised: a page of the buffer is only touched when bytes go into it.
    : unit_(unit),
      buf_(fill::make_unique_for_overwrite<char[]>(buffer_size)),
      capacity_(buffer_size) {}

Stream::~Stream() {
  if (owned_) platform::close(file_);
}

void Stream::attach_console(platform::File file, bool input) {
  file_ = file;
  owned_ = file != platform::standard_input() && file != platform::standard_output() &&
           file != platform::standard_error();
  terminal_ = platform::is_terminal(file);
  byte_at_a_time_ = input;
  crlf_line_ends_ = input;
  console_ = true;
}

void Stream::attach_memory() {
  file_ = {};
  owned_ = false;
  terminal_ = false;
  console_ = true;
  in_memory_ = true;
  memory_.clear();
}

ExistingOpen Stream::open_existing(std::string_view file_name) {
  using Outcome = ExistingOpen::Outcome;
  name_ = file_name;
  const platform::Opened opened = platform::open_existing(name_);
  if (!opened.file.is_open()) {
    switch (platform::last_failure()) {
      case platform::Failure::missing:
        return {Outcome::missing};
      case platform::Failure::folder:
        return {Outcome::folder};
      default:
        return {Outcome::unreadable, platform::last_error_text()};
    }
  }
  file_ = opened.file;
  owned_ = true;
  repositionable_ = opened.regular;
  return {Outcome::opened};
}

namespace {

// A name that create_unique made from the prefix: the prefix and its unique part.
bool is_new_file_name(std::string_view name, std::string_view prefix) {
  if (name.size() != prefix.size() + platform::unique_part_length || !name.starts_with(prefix)) {
    return false;
  }
  for (const char c : name.substr(prefix.size())) {
    const bool letter_or_digit =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letter_or_digit) return false;
  }
  return true;
}

}  // namespace

void Stream::open_output(std::string_view file_name) {
  name_ = file_name;
  const platform::Entry old = platform::entry_at(name_);
  switch (old) {
    case platform::Entry::none:
      break;
    case platform::Entry::regular: {
      // An old map: it fails as it would be written in place, and is not touched here.
      const platform::OutputOpening probe = platform::open_output(name_);
      if (probe.read_only) {
        read_only_ = true;  // opens; the first write is the failure, and it is never replaced
        return;
      }
      if (!probe.opened.file.is_open()) {
        throw FatalFailure("open", probe.reason, unit_, platform::last_failure());
      }
      platform::close(probe.opened.file);
      break;
    }
    case platform::Entry::folder:
    case platform::Entry::other:
      open_in_place();
      return;
  }
  const std::string folder = platform::folder_of(name_);
  // The new file and the record of its name come into being together, so that an interrupt
  // never leaves a file that it does not know to remove.
  platform::hold_ending_events();
  std::string made;
  const platform::Opened created =
      platform::create_unique(folder, new_file_prefix(name_, folder), made);
  if (!created.file.is_open()) {
    const std::string reason = platform::last_error_text();
    const platform::Failure cause = platform::last_failure();
    platform::release_ending_events();
    throw FatalFailure("open", reason, unit_, cause);
  }
  new_file_ = std::move(made);
  new_file_exists_ = true;
  file_ = created.file;
  owned_ = true;
  repositionable_ = created.regular;
  platform::release_ending_events();
  if (old == platform::Entry::regular && !platform::copy_permissions(file_, name_)) {
    fail_system("open");
  }
}

// Written where the name points, as a device or pipe must be; a folder fails here.
void Stream::open_in_place() {
  platform::OutputOpening opening = platform::open_output(name_);
  if (opening.read_only) {
    read_only_ = true;
    return;
  }
  if (!opening.opened.file.is_open()) {
    throw FatalFailure("open", opening.reason, unit_, platform::last_failure());
  }
  file_ = opening.opened.file;
  owned_ = true;
  repositionable_ = opening.opened.regular;
}

void Stream::complete() {
  if (!new_file_exists_) {
    close();
    return;
  }
  flush();
  // On the disk before it takes the map's name, so that not even a power loss can leave a
  // map of that name that is cut short. The file stays open, and so in use, until it has
  // taken its name.
  if (!platform::flush_to_disk(file_)) fail_system("write");
}

// The stream's state once its file is closed or given up: no file, no buffered bytes.
void Stream::forget_file() noexcept {
  file_ = {};
  cut_ = false;
  owned_ = false;
  read_only_ = false;
  mode_ = Mode::idle;
  rpos_ = rend_ = wlen_ = wcap_ = 0;
  buf_offset_ = 0;
  end_flag_ = false;
  last_write_ = false;
}

void Stream::put_in_place() {
  if (!new_file_exists_) return;
  if (!platform::replace(file_, new_file_, name_)) fail_system("rename");
  new_file_exists_ = false;
  remove_leftovers();
  platform::close(file_);
  forget_file();
}

// The new files of this map that runs killed outright (SIGKILL, a power loss) left beside
// it. A file that a running conversion holds in use is left alone, and so is every file
// where this run cannot see that its own file is in use: there no file can be told unused.
void Stream::remove_leftovers() {
  if (!platform::in_use_is_seen(file_, name_)) return;
  const std::string folder = platform::folder_of(name_);
  const std::string prefix = new_file_prefix(name_, folder);
  for (const std::string& leftover : platform::names_beginning(folder, prefix)) {
    const std::string_view leaf = std::string_view(leftover).substr(folder.size());
    if (is_new_file_name(leaf, prefix)) platform::remove_unused(leftover);
  }
}

void Stream::remove_old() {
  if (!new_file_exists_) return;
  if (!platform::remove(name_.c_str()) && platform::last_failure() != platform::Failure::missing) {
    fail_system("remove");
  }
}

void Stream::drop_new_file() noexcept {
  if (!new_file_exists_) return;
  platform::discard(file_, new_file_.c_str());
  file_ = {};
  new_file_exists_ = false;
}

void Stream::open_scratch(std::string_view directory) {
  std::string path = platform::scratch_name_template(directory);
  name_ = path;
  if (path.size() > longest_scratch_name) fail("open", scratch_name_too_long);
  const platform::File file = platform::create_scratch(path);
  if (!file.is_open()) fail_system("open");
  name_ = path;
  file_ = file;
  owned_ = true;
  repositionable_ = true;
}

void Stream::close() {
  if (new_file_exists_) {
    // Nothing of it is kept, so its pending bytes are not handed over.
    drop_new_file();
    forget_file();
    return;
  }
  if (!is_open()) return;
  if (mode_ == Mode::writing) flush();
  const bool cut = last_write_ && repositionable_;
  const std::int64_t end = position();
  const platform::File file = file_;
  const bool owned = owned_;
  forget_file();
  if (!file.is_open()) return;
  // A map written over a longer file of the same name must end where this run's map ends.
  const bool cut_failed = cut && !platform::truncate(file, end);
  if (owned) platform::close(file);
  if (cut_failed) fail("endfile", "truncation failed in endfile");
}

int Stream::refill_peek() {
  return refill() ? static_cast<unsigned char>(buf_[rpos_]) : end_of_stream;
}

int Stream::refill_get() {
  return refill() ? static_cast<unsigned char>(buf_[rpos_++]) : end_of_stream;
}

bool Stream::refill() {
  if (!file_.is_open()) return false;
  if (flush_before_reading_ != nullptr) flush_before_reading_->flush();
  to_reading();
  if (longest_line_ > 0) {
    // Every byte up to the cut has been taken, and the next is not the line's end.
    if (cut_) throw OverlongLine(unit_, line_start_, longest_line_);
    pass_line_ends();
  }
  buf_offset_ += static_cast<std::int64_t>(rend_);
  rpos_ = rend_ = 0;
  const std::size_t want = byte_at_a_time_ ? 1 : capacity_;
  const std::int64_t got = repositionable_ ? platform::read_at(file_, buf_.get(), want, buf_offset_)
                                           : platform::read(file_, buf_.get(), want);
  if (got < 0) fail_system("read");
  rend_ = static_cast<std::size_t>(got);
  if (crlf_line_ends_ && got == 1 && buf_[0] == '\r') join_line_end();
  if (longest_line_ > 0) cut_at_overlong_line();
  return got > 0;
}

void Stream::bound_lines(std::int64_t longest) {
  // The bound is kept once per buffer, which holds no whole line beyond it only when it is
  // shorter than the bound.
  if (longest > 0 && static_cast<std::uint64_t>(longest) <= capacity_) std::abort();
  uncut();
  longest_line_ = longest;
  line_start_ = position();
  if (longest_line_ > 0) cut_at_overlong_line();
}

// The line being read begins after the last line feed of the bytes read so far, all of
// which have been taken.
void Stream::pass_line_ends() {
  const std::size_t last = std::string_view(buf_.get(), rend_).rfind('\n');
  if (last != std::string_view::npos) {
    line_start_ = buf_offset_ + static_cast<std::int64_t>(last) + 1;
  }
}

// The buffer is shorter than any bound, so only the line being read at its start can run
// beyond the bound within it: the byte at the bound must be that line's feed, or one before.
void Stream::cut_at_overlong_line() {
  const std::int64_t at = line_start_ + longest_line_ - buf_offset_;
  if (at >= static_cast<std::int64_t>(rend_)) return;
  const std::size_t limit =
      at < static_cast<std::int64_t>(rpos_) ? rpos_ : static_cast<std::size_t>(at);
  const std::string_view ahead(buf_.get() + rpos_, limit + 1 - rpos_);
  if (ahead.find('\n') != std::string_view::npos) return;
  uncut_end_ = rend_;
  rend_ = limit;
  cut_ = true;
  if (rend_ == rpos_) throw OverlongLine(unit_, line_start_, longest_line_);
}

void Stream::uncut() {
  if (!cut_) return;
  rend_ = uncut_end_;
  cut_ = false;
}

// A CR has just been read on its own: the byte after it decides whether it ends the line.
// That byte is still on the same line (or is its line end), so reading it never takes a
// byte of the next line.
void Stream::join_line_end() {
  const std::int64_t got = platform::read(file_, buf_.get() + 1, 1);
  if (got < 0) fail_system("read");
  if (got == 1 && buf_[1] == '\n') {
    buf_[0] = '\n';
    return;
  }
  rend_ = 1 + static_cast<std::size_t>(got);  // a lone CR is an ordinary character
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
  if (read_only_) fail("write start", "can't write file");
  if (!file_.is_open() && !in_memory_) fail("write", "stream is not open");
  to_writing();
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
  if (in_memory_) {
    memory_.append(data, size);
    return;
  }
  while (size > 0) {
    const std::int64_t done = repositionable_ ? platform::write_at(file_, data, size, offset)
                                              : platform::write(file_, data, size);
    if (done < 0) {
      std::string reason = platform::last_error_text();
      const platform::Failure cause = platform::last_failure();
      wlen_ = 0;  // what could not be stored is dropped, so the closing does not retry it
      throw FatalFailure("write", std::move(reason), unit_, cause);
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
  if (mode_ == Mode::reading) buf_offset_ += static_cast<std::int64_t>(rpos_);
  rpos_ = rend_ = 0;
  cut_ = false;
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
  uncut();
  line_start_ = target;
  if (target >= buf_offset_ && target <= buf_offset_ + static_cast<std::int64_t>(rend_)) {
    rpos_ = static_cast<std::size_t>(target - buf_offset_);
    if (longest_line_ > 0) cut_at_overlong_line();
    return;
  }
  buf_offset_ = target;
  rpos_ = rend_ = 0;
}

void Stream::read_back(char* data, std::size_t size, std::int64_t offset) {
  while (size > 0) {
    const std::int64_t got = platform::read_at(file_, data, size, offset);
    if (got <= 0) fail("backspace", got < 0 ? platform::last_error_text() : "end of file");
    data += got;
    size -= static_cast<std::size_t>(got);
    offset += got;
  }
}

void Stream::backspace() {
  if (!repositionable_) fail("backspace", "can't backspace file");
  if (end_flag_) {
    end_flag_ = false;
    return;
  }
  std::int64_t here = position();
  if (mode_ == Mode::writing) {
    flush();
    if (!platform::truncate(file_, here)) fail("endfile", "truncation failed in endfile");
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

void Stream::emergency_close() noexcept {
  const platform::File file = file_;
  if (new_file_exists_) {
    wlen_ = 0;
    drop_new_file();
    return;
  }
  if (!file.is_open()) return;
  if (mode_ == Mode::writing && wlen_ > 0) {
    const std::size_t pending = wlen_;
    if (repositionable_) {
      platform::write_at(file, buf_.get(), pending, buf_offset_);
    } else if (console_) {
      // The console's reader may have stopped reading (a pager not scrolled, a script that
      // no longer reads): the run then ends without the bytes it does not take.
      platform::write_unless_stalled(file, buf_.get(), pending);
    } else {
      platform::write(file, buf_.get(), pending);
    }
  }
  if (last_write_ && repositionable_) {
    platform::truncate(file,
                       buf_offset_ + static_cast<std::int64_t>(mode_ == Mode::writing ? wlen_ : 0));
  }
  if (owned_) platform::close(file);
  file_ = {};
  owned_ = false;
  wlen_ = 0;
}

void Stream::fail(const char* word, const std::string& reason) const {
  throw FatalFailure(word, reason, unit_);
}

void Stream::fail_system(const char* word) const {
  std::string reason = platform::last_error_text();
  throw FatalFailure(word, std::move(reason), unit_, platform::last_failure());
}

}  // namespace cavmap
