#include "runtime/streams.h"

#include "platform/platform.h"
#include "runtime/fatal_failure.h"

namespace cavmap {
namespace {

// A run writes 17.6 MB of maps, handed over in blocks of 128 KiB: a hundred-odd system
// calls instead of one per record, and a buffer small enough to stay in the processor's
// cache between two flushes (a larger one measured slower, not faster).
constexpr std::size_t map_buffer_size = std::size_t{1} << 17;
constexpr std::size_t field_buffer_size = std::size_t{1} << 16;
constexpr std::size_t record_buffer_size = 4096;  // a record is about a kilobyte

}  // namespace

Streams::Streams()
    : console_input_(unit::console_input, 16),
      console_output_(unit::console_output, std::size_t{1} << 16),
      field_(unit::field, field_buffer_size),
      binary_map_(unit::binary_map, map_buffer_size),
      text_map_(unit::text_map, map_buffer_size),
      record_(unit::record, record_buffer_size),
      scratch_(unit::scratch, 4096) {
  console_input_.attach_console(platform::standard_input(), true);
  console_output_.attach_console(platform::standard_output());
  console_input_.flush_before_reading(&console_output_);
}

Stream* Streams::find(int number) {
  for (Stream* stream : {&console_input_, &console_output_, &field_, &binary_map_, &text_map_,
                         &record_, &scratch_}) {
    if (stream->unit() == number) return stream;
  }
  return nullptr;
}

ExistingOpen Streams::open_field(std::string_view name_field) {
  transfer.unit = unit::field;
  return field_.open_existing(file_name_of(name_field));
}

void Streams::open_binary_map(std::string_view name_field) {
  transfer.unit = unit::binary_map;
  binary_map_.open_output(file_name_of(name_field));
}

void Streams::open_text_map(std::string_view name_field) {
  transfer.unit = unit::text_map;
  text_map_.open_output(file_name_of(name_field));
}

void Streams::open_record(std::string_view file_name) {
  transfer.unit = unit::record;
  record_.open_output(file_name);
}

void Streams::open_scratch() {
  transfer.unit = unit::scratch;
  scratch_.open_scratch(platform::scratch_folder());
}

void Streams::leave_out_text_map(std::string_view name_field) {
  left_out_text_map_ = file_name_of(name_field);
}

namespace {

// A map that may only be read is the user's to keep, as it is never replaced either; a
// folder or a device under the name is no map at all.
Streams::OldTextMap remove_old_text_map(const std::string& name) {
  using Fate = Streams::OldTextMap::Fate;
  if (platform::entry_at(name) != platform::Entry::regular) return {Fate::none, name, {}};
  const platform::OutputOpening probe = platform::open_output(name);
  if (probe.read_only) return {Fate::kept, name, "it may only be read"};
  platform::close(probe.opened.file);
  if (!platform::remove(name.c_str())) {
    return {Fate::kept, name, platform::last_error_text()};
  }
  return {Fate::removed, name, {}};
}

}  // namespace

Streams::OldTextMap Streams::complete_maps() {
  binary_map_.complete();
  text_map_.complete();
  record_.complete();
  // The old record's removal and the renames are one step for every other run of the same
  // maps, so that the maps and the record that stand are one run's. The lock is taken while
  // an interrupt may still end the run, as it may while this run waits for another.
  struct Held {
    platform::MapsLock lock;
    ~Held() { platform::unlock_maps(lock); }
  } held{platform::lock_maps(binary_map_.name())};
  // Both names change or neither, and a run whose maps have their new names ends as a
  // completed run: an interrupt from here on is held until the process has ended.
  platform::hold_ending_events();
  // The old record describes the old maps: it goes before either of them is replaced.
  record_.remove_old();
  binary_map_.put_in_place();
  text_map_.put_in_place();
  // An old text map that a run without one leaves out no longer matches the binary map: it
  // goes once that has taken its place (a run that fails before keeps it), and before the
  // new record, which names no text map.
  OldTextMap old_text_map;
  if (!left_out_text_map_.empty()) old_text_map = remove_old_text_map(left_out_text_map_);
  record_.put_in_place();
  return old_text_map;
}

void Streams::close_all() {
  field_.close();
  binary_map_.close();
  text_map_.close();
  record_.close();
  scratch_.close();
  console_output_.flush();
}

void Streams::emergency_close_all() noexcept {
  field_.emergency_close();
  binary_map_.emergency_close();
  text_map_.emergency_close();
  record_.emergency_close();
  scratch_.emergency_close();
}

}  // namespace cavmap
