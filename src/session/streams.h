// The run's numbered streams: 5 console input, 6 console output, 40 field file,
// 41 binary map, 45 text map, 46 the maps' record, 60 scratch, and the last-transfer state
// that the fatal failure report quotes.
#pragma once

#include <string>
#include <string_view>

#include "session/stream.h"
#include "session/transfer_state.h"

namespace cavmap {

class Streams {
 public:
  Streams();  // console streams attached to standard input and output
  Streams(const Streams&) = delete;
  Streams& operator=(const Streams&) = delete;

  Stream& console_input() { return console_input_; }
  Stream& console_output() { return console_output_; }
  Stream& field() { return field_; }
  Stream& binary_map() { return binary_map_; }
  Stream& text_map() { return text_map_; }
  Stream& record() { return record_; }
  Stream& scratch() { return scratch_; }
  // The stream of a number; nullptr for a number that names none.
  Stream* find(int unit);

  // Console output goes to memory from here on, for a program that runs the reader and
  // reports what it said in its own way; console_text() is everything written so far.
  void keep_console_in_memory() { console_output_.attach_memory(); }
  std::string console_text() {
    console_output_.flush();
    return console_output_.memory_text();
  }

  // The opens of the driver. Only the field file's open may fail without ending the run.
  ExistingOpen open_field(std::string_view name_field);
  void open_binary_map(std::string_view name_field);
  void open_text_map(std::string_view name_field);
  // The record is written, completed and dropped as the maps are.
  void open_record(std::string_view file_name);
  // In TMPDIR, or the system's folder for temporary files when it is unset or empty.
  void open_scratch();

  // A run without a text map: the text map that it does not write. An old text map of that
  // name no longer matches the new binary map, and is removed when that takes its place.
  void leave_out_text_map(std::string_view name_field);

  // What became of an old text map in a run without a text map.
  struct OldTextMap {
    enum class Fate {
      none,     // there was none (or the name is a folder or device, which is left alone)
      removed,  // it was removed
      kept,     // it was left as it was, for `reason`
    };
    Fate fate = Fate::none;
    std::string name;
    std::string reason;
  };

  // Once every map record and the maps' record are written: the files go to the disk; then
  // an old record is removed, each map takes its name, the binary map first, and the new
  // record takes its name last, each file closed once named. So a record never stands
  // beside maps it does not describe, even after a crash between the steps. Until then old
  // maps and their record are as they were; from then on the run ends in order, with
  // interrupts held back. In a run without a text map, an old text map is removed once the
  // binary map has its name, before the record, unless it may only be read or will not go.
  OldTextMap complete_maps();

  // Closes the field file, the binary map, the text map, the record and the scratch stream,
  // in that order, and flushes the console output. A map or record that was not completed
  // is dropped, and an old file of its name stays as it was.
  void close_all();
  // The same from a signal handler, with system calls only.
  void emergency_close_all() noexcept;

  TransferState transfer;

 private:
  Stream console_input_;
  Stream console_output_;
  Stream field_;
  Stream binary_map_;
  Stream text_map_;
  Stream record_;
  Stream scratch_;
  std::string left_out_text_map_;  // the text map's name in a run without one
};

}  // namespace cavmap
