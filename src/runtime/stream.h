// A numbered stream on a file of the platform layer, with a buffer of its own.
//
// Reads and writes of a regular file go to an explicit offset the stream keeps, so the
// file's own position never matters and the bytes still pending in the buffer
// can be handed to the file from a signal handler without racing the main flow.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace cavmap {

namespace unit {
inline constexpr int console_input = 5;
inline constexpr int console_output = 6;
inline constexpr int field = 40;
inline constexpr int binary_map = 41;
inline constexpr int text_map = 45;
inline constexpr int record = 46;  // the map's record, NAME.bfm.json
inline constexpr int scratch = 60;
}  // namespace unit

// The file name a blank-padded name field stands for: everything up to its last
// non-blank character. Leading and embedded blanks belong to the name.
std::string file_name_of(std::string_view name_field);

// How an open of an existing file for reading went.
struct ExistingOpen {
  enum class Outcome {
    opened,
    missing,     // no such file: an empty name, a missing file or folder on the path
    folder,      // the name is a folder
    unreadable,  // the file is there but may not be read, or its folder may not be searched
  };
  Outcome outcome = Outcome::missing;
  std::string reason = {};  // the system's reason for an unreadable file

  explicit operator bool() const { return outcome == Outcome::opened; }
};

// A read that would take a line beyond the longest line the stream allows (see
// Stream::bound_lines): the file is no text of the kind the stream reads, or it never ends
// its line at all (a device such as /dev/zero).
class OverlongLine : public std::runtime_error {
 public:
  OverlongLine(int unit, std::int64_t line_start, std::int64_t longest)
      : std::runtime_error("a line longer than " + std::to_string(longest) + " bytes"),
        unit_(unit),
        line_start_(line_start),
        longest_(longest) {}

  int unit() const { return unit_; }
  std::int64_t line_start() const { return line_start_; }  // the byte the line begins at
  std::int64_t longest() const { return longest_; }

 private:
  int unit_;
  std::int64_t line_start_;
  std::int64_t longest_;
};

// The longest name of a scratch file, in bytes of UTF-8 on every system, and the reason of
// the failure to open one whose name would be longer.
inline constexpr std::size_t longest_scratch_name = 255;
inline constexpr const char* scratch_name_too_long = "Temporary file name (TMPDIR?) too long";

class Stream {
 public:
  static constexpr int end_of_stream = -1;

  Stream(int unit, std::size_t buffer_size);
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  ~Stream();  // releases the file; the orderly end is close()

  int unit() const { return unit_; }
  const std::string& name() const { return name_; }
  bool is_open() const { return file_.is_open() || read_only_; }
  bool repositionable() const { return repositionable_; }
  bool is_terminal() const { return terminal_; }

  // Standard input or output, open for the whole process (any other file attached here is
  // the stream's own, closed with it). Console input is read one byte per system call, so
  // that a run never takes bytes meant for the next command reading the same file or pipe.
  // On console input a CR right before a line feed belongs to the line end, so that answers
  // written with CR LF line ends read as typed ones.
  void attach_console(platform::File file, bool input = false);
  // Console input shows every console line written so far before it waits for a reply,
  // so a program driving the dialog through pipes sees each question before answering.
  void flush_before_reading(Stream* output) { flush_before_reading_ = output; }
  // Console output kept in memory instead of shown: a program that runs the reader for its
  // own ends (the check) takes what the reader said and decides where it goes. No file is
  // touched; the bytes flushed so far are in memory_text().
  void attach_memory();
  const std::string& memory_text() const { return memory_; }
  // Opens an existing file for reading. Nothing is created or changed when it fails, and
  // the outcome says why: the file is missing (or the name empty), a folder, or unreadable.
  ExistingOpen open_existing(std::string_view file_name);
  // Opens a map for writing. A map is written to a new file of its own in the same folder,
  // which takes the map's name only when complete() and put_in_place() say so: until then
  // an old map of that name stays as it was, and any other end of the run removes the new
  // file. An old map keeps its permissions; a new one gets those of a new file. The open
  // fails as an open in place would (a folder in the map's place, a missing folder, a name
  // the system refuses), and also when no new file can be made in the folder. A map that
  // may only be read opens, and the first write to it is the fatal failure. A device or
  // pipe in the map's place is written in place, cut at the close as any other file.
  void open_output(std::string_view file_name);
  // The map's last records go to the disk; a stream written in place is closed as close()
  // does.
  void complete();
  // The completed map takes its name, replacing an old map of that name in one step, and its
  // file is closed. The new files of the same map that killed runs left behind, and that no
  // running conversion holds in use, are removed.
  void put_in_place();
  // Removes an old file of the map's name ahead of put_in_place(), for a file that describes
  // other files and must never stand beside files it does not describe. Nothing to do when
  // there is no old file, or when the stream writes in place.
  void remove_old();
  // Creates an empty temporary file in `directory`. The file lives only as long as it is
  // open, so no end of the process can leave it behind.
  void open_scratch(std::string_view directory);
  // Flushes, cuts the file at the current position if the last operation wrote, closes.
  // Closing a stream that is not open does nothing. A map that was not put in place is
  // dropped: its new file is removed and an old map of its name stays as it was.
  void close();

  // Reading: a byte 0..255, or end_of_stream.
  int peek() { return rpos_ < rend_ ? static_cast<unsigned char>(buf_[rpos_]) : refill_peek(); }
  int get() { return rpos_ < rend_ ? static_cast<unsigned char>(buf_[rpos_++]) : refill_get(); }
  // The bytes already read ahead, from the read position on; often none. Passing over n of
  // them with skip(n) is the same as n calls of get(), without a look at the file.
  std::string_view buffered() const { return {buf_.get() + rpos_, rend_ - rpos_}; }
  void skip(std::size_t n) { rpos_ += n; }
  // From here on a read that would take more than `longest` bytes of one line before its
  // line feed throws OverlongLine, so that a file that never ends a line ends the reading;
  // 0 takes lines of any length again. The bound is kept in the refill, once per buffer:
  // the bytes handed out stop at the first byte beyond it. The stream's position, and each
  // position seek moves it to, is taken for the start of a line. `longest` is larger than the
  // stream's buffer.
  void bound_lines(std::int64_t longest);
  // Set when a read meets the end of the file; cleared by a backspace, seek or close.
  bool end_flag() const { return end_flag_; }
  void set_end_flag() { end_flag_ = true; }

  // Writing.
  void write(std::string_view bytes);
  // Room for `size` bytes at the write position, to be filled and then committed.
  char* reserve(std::size_t size) {
    return wlen_ + size <= wcap_ ? buf_.get() + wlen_ : reserve_slow(size);
  }
  void commit(std::size_t size) {
    // The bytes are in place before they are counted, so a signal handler that flushes
    // the buffer never hands over a half-written item.
    std::atomic_signal_fence(std::memory_order_release);
    wlen_ += size;
    last_write_ = true;
  }
  void flush();

  // Byte position; seek returns to a position met earlier and clears the end flag.
  std::int64_t position() const;
  void seek(std::int64_t position);
  // Moves back to the start of the line last read or written.
  void backspace();

  // For the signal handlers: hands the pending bytes to the file, cuts it, closes it.
  // Only async-signal-safe calls; idempotent, so a signal during a flush does no harm. A
  // console on a pipe whose reader takes nothing for about a second gets no more bytes.
  void emergency_close() noexcept;

 private:
  enum class Mode { idle, reading, writing };

  int refill_peek();
  int refill_get();
  bool refill();
  void join_line_end();
  void pass_line_ends();
  void cut_at_overlong_line();
  void uncut();
  char* reserve_slow(std::size_t size);
  void to_reading();
  void to_writing();
  void write_out(const char* data, std::size_t size, std::int64_t offset);
  void read_back(char* data, std::size_t size, std::int64_t offset);
  void open_in_place();
  void drop_new_file() noexcept;
  void remove_leftovers();
  void forget_file() noexcept;
  [[noreturn]] void fail(const char* word, const std::string& reason) const;
  // A failure the system just reported: its reason and kind are taken at once.
  [[noreturn]] void fail_system(const char* word) const;

  int unit_;
  std::string name_;
  platform::File file_;
  bool owned_ = false;            // closed with the stream: not a standard stream
  bool read_only_ = false;        // an existing map file that may only be read
  std::string new_file_;          // the new file a map is written to before it takes its name
  bool new_file_exists_ = false;  // new_file_ names a file still to be put in place or removed
  bool repositionable_ = false;   // a regular file, read and written at explicit offsets
  bool terminal_ = false;
  bool console_ = false;         // standard input or output
  bool byte_at_a_time_ = false;  // standard input
  bool crlf_line_ends_ = false;  // standard input: CR LF reads as a line feed
  bool in_memory_ = false;       // written to memory_, not to a file
  std::string memory_;
  bool end_flag_ = false;
  bool last_write_ = false;  // the last operation was a write
  Mode mode_ = Mode::idle;
  Stream* flush_before_reading_ = nullptr;

  std::unique_ptr<char[]> buf_;
  std::size_t capacity_;
  std::int64_t buf_offset_ = 0;  // file offset of buf_[0]
  std::size_t rpos_ = 0;         // reading: next byte
  std::size_t rend_ = 0;         // reading: end of the bytes read
  std::size_t wlen_ = 0;         // writing: bytes pending
  std::size_t wcap_ = 0;         // writing: capacity, 0 when not writing

  // The bound on a line's length (bound_lines); 0 when there is none.
  std::int64_t longest_line_ = 0;
  std::int64_t line_start_ = 0;  // file offset of the first byte of the line being read
  bool cut_ = false;             // rend_ stops at the byte beyond the bound
  std::size_t uncut_end_ = 0;    // the end of the bytes read, when cut_
};

}  // namespace cavmap
