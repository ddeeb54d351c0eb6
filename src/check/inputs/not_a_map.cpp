#include "check/inputs/not_a_map.h"

#include <cstdint>
#include <string_view>

#include "map_layout/map_file_names.h"
#include "map_layout/map_records.h"
#include "platform/platform.h"
#include "reader/own_output.h"
#include "reader/table_format.h"
#include "runtime/fatal_failure.h"
#include "runtime/streams.h"

namespace cavmap {
namespace {

constexpr std::string_view table_words = " is a field table, not a map: convert it first (cavmap ";
constexpr std::string_view table_sides = " --side 1 or --side -1), then check its .bfm";
constexpr std::string_view text_map_words =
    " is a text map that cavmap wrote, not a binary map: check its .bfm";
constexpr std::string_view record_words =
    " is the record of a map that cavmap wrote, not a map: check the map itself";
constexpr std::string_view text_words =
    " is a text file, not a map: give the binary map (.bfm) that cavmap wrote";
constexpr std::string_view binary_words =
    " is not a map: it does not begin with the length word 24 that frames each of a map's "
    "records; give the binary map (.bfm) that cavmap wrote";

// Enough of the file's first bytes to tell text from binary bytes.
constexpr std::size_t bytes_looked_at = 512;

// Text: no byte of the first ones is a control character other than the blanks and line
// ends of text (bytes above 127 may be any encoding's letters).
bool looks_like_text(Stream& file) {
  const std::int64_t start = file.position();
  bool text = true;
  std::size_t count = 0;
  for (int c = file.get(); c != Stream::end_of_stream && count < bytes_looked_at; c = file.get()) {
    ++count;
    const bool blank_or_line_end = c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    if ((c < 0x20 && !blank_or_line_end) || c == 0x7F) {
      text = false;
      break;
    }
  }
  file.seek(start);
  return text && count > 0;
}

// Whether the file begins with a map record's length word, in either byte order: a map whose
// first record is damaged further on, which its fault as a map tells better.
bool begins_like_a_map(Stream& file) {
  const std::int64_t start = file.position();
  std::uint32_t word = 0;
  int count = 0;
  for (int c = file.get(); c != Stream::end_of_stream; c = file.get()) {
    word |= static_cast<std::uint32_t>(c) << (8 * count);
    if (++count == 4) break;
  }
  file.seek(start);
  constexpr std::uint32_t length_word = binary_map_length_word;
  return count < 4 || word == length_word || word == length_word << 24;
}

// `name` less `suffix`, in parentheses after a blank, where it ends so; nothing otherwise.
std::string named_without(const std::string& name, std::string_view suffix,
                          std::string_view replacement = {}) {
  if (name.size() <= suffix.size() || !name.ends_with(suffix)) return {};
  return " (" + name.substr(0, name.size() - suffix.size()) + std::string(replacement) + ")";
}

// The name as a command line takes it: in double quotes where it holds a blank or a character
// that a shell or Command Prompt would take for its own.
std::string as_argument(const std::string& name) {
  constexpr std::string_view special = " \t'\"&|;<>()$`*?[]#~!{}^%";
  if (!name.empty() && name.find_first_of(special) == std::string::npos) return name;
  return "\"" + name + "\"";
}

}  // namespace

std::optional<std::string> not_a_map(const std::string& path) {
  // A pipe or a device could not be read again; it has been read as a map already.
  if (platform::entry_at(path) != platform::Entry::regular) return std::nullopt;
  Streams streams;
  streams.keep_console_in_memory();
  try {
    if (!streams.open_field(path)) return std::nullopt;
    switch (recognise_own_output(streams.field())) {
      case OwnOutput::binary_map:
        return std::nullopt;
      case OwnOutput::text_map:
        return path + std::string(text_map_words) + named_without(path, text_map_extension, binary_map_extension);
      case OwnOutput::record:
        return path + std::string(record_words) + named_without(path, record_extension);
      case OwnOutput::none:
        break;
    }
    if (shown_table_format(streams)) {
      return path + std::string(table_words) + as_argument(path) + std::string(table_sides);
    }
    if (looks_like_text(streams.field())) return path + std::string(text_words);
    if (!begins_like_a_map(streams.field())) return path + std::string(binary_words);
  } catch (const FatalFailure&) {
    // A file that fails to be read again is left to its fault as a map.
  }
  return std::nullopt;
}

}  // namespace cavmap
