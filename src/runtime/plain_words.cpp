#include "runtime/plain_words.h"

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace cavmap {
namespace {

constexpr const char* prefix = "cavmap: ";
constexpr std::string_view end_of_file = "end of file";
// Enough of a file's start to tell a text table from a binary file.
constexpr int bytes_looked_at = 4096;

// The folder a file name lies in, as the user would name it: without its last separator,
// unless that is all of it ("/").
std::string folder_of(const std::string& name) {
  std::string folder = platform::folder_of(name);
  if (folder.empty()) return "this folder";
  if (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  return "the folder " + folder;
}

// A byte that no text table holds: a NUL or a control character other than the tab, the
// line and page ends and the carriage return.
bool is_binary_byte(int c) {
  return c == 0 || (c < 0x20 && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r') ||
         c == 0x7f;
}

enum class FieldFileStart { empty, binary, text, unknown };

// What the field file begins with. The stream is left wherever the look takes it: the run
// is ending.
FieldFileStart look_at_field_file(Stream& field) {
  if (!field.is_open()) return FieldFileStart::unknown;
  if (!field.repositionable()) {
    return field.position() == 0 ? FieldFileStart::empty : FieldFileStart::unknown;
  }
  try {
    field.seek(0);
    int count = 0;
    for (int c = field.get(); c != Stream::end_of_stream && count < bytes_looked_at;
         c = field.get(), ++count) {
      if (is_binary_byte(c)) return FieldFileStart::binary;
    }
    return count == 0 ? FieldFileStart::empty : FieldFileStart::text;
  } catch (const FatalFailure&) {
    return FieldFileStart::unknown;
  }
}

std::string field_file_words(const FatalFailure& failure, Streams& streams) {
  const std::string& name = streams.field().name();
  switch (look_at_field_file(streams.field())) {
    case FieldFileStart::empty:
      return "the file " + name + " is empty: give the field table that SF7 or SHY wrote.";
    case FieldFileStart::binary:
      return name +
             " is not a text table (it holds binary bytes): give the field table that SF7 or "
             "SHY wrote as text, not a map or a solution file.";
    case FieldFileStart::text:
    case FieldFileStart::unknown:
      break;
  }
  if (failure.unit() == unit::field && failure.reason() == end_of_file) {
    return "the table " + name +
           " ends in its header, before its first node: it was cut short, or it is not a "
           "field table.";
  }
  return {};
}

// The maps and their record: a failure of any of them leaves the old maps and record as
// they were.
std::string map_words(const FatalFailure& failure, Streams& streams) {
  const Stream* map = streams.find(failure.unit());
  const std::string name = map != nullptr ? map->name() : std::string();
  const std::string file = failure.unit() == unit::record ? "record" : "map";
  switch (failure.cause()) {
    case platform::Failure::no_space:
      return "the disk is full: the new maps were not written and old maps of the same names "
             "are unchanged. Free some space and run again.";
    case platform::Failure::file_too_large:
      return "the maps reach the file-size limit (ulimit -f): the new maps were not written "
             "and old maps of the same names are unchanged. Raise the limit and run again.";
    case platform::Failure::folder:
      return name + " is a folder, so no " + file + " can take its place: rename or remove it.";
    case platform::Failure::not_permitted:
      if (failure.word() == "open") {
        return "no map can be written in " + folder_of(name) +
               ", which may not be written: copy the table to a folder of your own and "
               "convert it there.";
      }
      break;
    default:
      break;
  }
  if (failure.word() == "write start") {
    return "the old " + file + " " + name +
           " may only be read and was left as it was: make it writable or remove it, and run "
           "again.";
  }
  return {};
}

std::string console_words(const FatalFailure& failure) {
  if (failure.reason() == end_of_file) {
    return "the console input ended before every question was answered: give the table's "
           "name, the side and the dipole offset, one per line.";
  }
  return failure.advice();
}

// The operations of the scratch file itself. Any other failure on its unit is a read of
// what a header line put there, which says what the table's line holds.
bool is_scratch_file_operation(const std::string& word) {
  return word == "write" || word == "read" || word == "endfile" || word == "backspace";
}

std::string scratch_words(const FatalFailure& failure) {
  if (!is_scratch_file_failure(failure)) return {};
  const std::string setting(platform::scratch_folder_setting());
  if (failure.word() == "open" && failure.reason() == scratch_name_too_long) {
    return "the scratch file's name in the folder named by " + setting + " would be longer than " +
           std::to_string(longest_scratch_name) +
           " bytes: set TMPDIR to a folder with a shorter path.";
  }
  if (failure.word() == "open") {
    return "no scratch file can be made in the folder named by " + setting +
           ": set TMPDIR to a folder you may write in.";
  }
  switch (failure.cause()) {
    case platform::Failure::no_space:
      return "the scratch file cannot be written: the disk of the folder named by " + setting +
             " is full (the table is not at fault). Free some space there, or set TMPDIR to "
             "another folder, and run again.";
    case platform::Failure::file_too_large:
      return "the scratch file cannot be written beyond the file-size limit (ulimit -f; the "
             "table is not at fault): raise the limit and run again.";
    default:
      return "the scratch file in the folder named by " + setting +
             " cannot be written or read back (the table is not at fault): set TMPDIR to "
             "another folder and run again.";
  }
}

}  // namespace

bool is_scratch_file_failure(const FatalFailure& failure) {
  return failure.unit() == unit::scratch &&
         (failure.word() == "open" || is_scratch_file_operation(failure.word()));
}

std::string plain_words(const FatalFailure& failure, Streams& streams) {
  std::string words;
  switch (failure.unit()) {
    case unit::console_input:
      words = console_words(failure);
      break;
    case unit::field:
      words = field_file_words(failure, streams);
      break;
    case unit::scratch:
      words = scratch_words(failure);
      if (words.empty()) words = field_file_words(failure, streams);
      break;
    case unit::binary_map:
    case unit::text_map:
    case unit::record:
      words = map_words(failure, streams);
      break;
    default:
      break;
  }
  if (words.empty()) words = failure.advice();
  return words.empty() ? std::string() : prefix + words + "\n";
}

}  // namespace cavmap
