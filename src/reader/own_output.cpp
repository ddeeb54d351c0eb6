#include "reader/own_output.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "map_layout/map_file_names.h"
#include "map_layout/map_records.h"

namespace cavmap {
namespace {

// Enough for a text map's first line with a CR LF line end.
constexpr std::size_t bytes_looked_at = 96;

// A binary map record's length words are in the byte order of the machine that wrote the
// map, which may not be this one.
constexpr std::size_t record_size = binary_map_record_size;
constexpr std::uint32_t length_word = binary_map_length_word;
constexpr std::uint32_t swapped_length_word = binary_map_length_word << 24;
static_assert(binary_map_length_word < 256, "a swapped length word is the byte moved up");

// A text map line without its line end.
constexpr std::size_t text_fields = map_record_components;
constexpr std::size_t text_field_width = text_map_field_width;
constexpr std::size_t text_line_length = text_map_line_size - 1;
constexpr int text_decimals = text_map_decimals;

constexpr std::string_view map_words = " is a map that cavmap wrote, not a field table: ";
constexpr std::string_view record_words =
    " is the record of a map that cavmap wrote, not a field table: ";
constexpr std::string_view give_table = "give the table it was made from";

std::uint32_t word_at(std::string_view bytes, std::size_t offset) {
  std::uint32_t word = 0;
  std::memcpy(&word, bytes.data() + offset, sizeof word);
  return word;
}

bool is_binary_map(std::string_view bytes) {
  if (bytes.size() < record_size) return false;
  const std::uint32_t first = word_at(bytes, 0);
  return (first == length_word || first == swapped_length_word) &&
         word_at(bytes, record_size - 4) == first;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The characters of a text map field: a fixed-point number of text_decimals decimals, asterisks
// for one that does not fit, or the spelling of a value that is not finite, right-justified.
bool is_text_field(std::string_view field) {
  if (field.find_first_not_of('*') == std::string_view::npos) return true;  // all asterisks
  const std::size_t start = field.find_first_not_of(' ');
  if (start == std::string_view::npos) return false;
  std::string_view number = field.substr(start);
  if (number == "Infinity" || number == "-Infinity" || number == "NaN") return true;
  if (number.front() == '-') number.remove_prefix(1);
  const std::size_t point = number.find('.');
  if (point == 0 || point == std::string_view::npos || number.size() != point + 1 + text_decimals) {
    return false;
  }
  for (std::size_t i = 0; i < number.size(); ++i) {
    if (i != point && !is_digit(number[i])) return false;
  }
  return true;
}

bool is_text_map(std::string_view bytes) {
  const std::size_t end = bytes.find('\n');
  if (end == std::string_view::npos) return false;
  std::string_view line = bytes.substr(0, end);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() != text_line_length) return false;
  for (std::size_t field = 0; field < text_fields; ++field) {
    const std::string_view text = line.substr(field * (1 + text_field_width), 1 + text_field_width);
    if (text.front() != ' ' || !is_text_field(text.substr(1))) return false;
  }
  return true;
}

std::string_view without_blanks(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  return start == std::string_view::npos ? std::string_view{} : text.substr(start);
}

// Passes over `expected` at the start of `text`, and the blanks after it.
bool take(std::string_view& text, std::string_view expected) {
  if (text.substr(0, expected.size()) != expected) return false;
  text = without_blanks(text.substr(expected.size()));
  return true;
}

// The record starts {"program": "cavmap ...
bool is_record(std::string_view bytes) {
  constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
  if (bytes.substr(0, byte_order_mark.size()) == byte_order_mark) {
    bytes.remove_prefix(byte_order_mark.size());
  }
  std::string_view text = without_blanks(bytes);
  return take(text, "{") && take(text, "\"program\"") && take(text, ":") &&
         text.substr(0, 8) == "\"cavmap ";
}

// The table that an output of this name was made from: the name less the extension that
// cavmap gives it, or nothing for a name that has been changed since.
std::string table_of(const std::string& name, OwnOutput output) {
  std::string_view extensions[] = {binary_map_extension, text_map_extension};
  if (output == OwnOutput::record) extensions[0] = extensions[1] = record_of_map_extension;
  for (const std::string_view extension : extensions) {
    if (name.size() > extension.size() && name.ends_with(extension)) {
      return name.substr(0, name.size() - extension.size());
    }
  }
  return {};
}

}  // namespace

OwnOutput recognise_own_output(Stream& field) {
  if (!field.repositionable()) return OwnOutput::none;
  const std::int64_t start = field.position();
  std::array<char, bytes_looked_at> first{};
  std::size_t count = 0;
  for (int c = field.get(); c != Stream::end_of_stream; c = field.get()) {
    first[count++] = static_cast<char>(c);
    if (count == first.size()) break;
  }
  field.seek(start);
  const std::string_view bytes(first.data(), count);
  if (is_binary_map(bytes)) return OwnOutput::binary_map;
  if (is_text_map(bytes)) return OwnOutput::text_map;
  if (is_record(bytes)) return OwnOutput::record;
  return OwnOutput::none;
}

bool refuse_own_output(Streams& streams, ReaderConsole console, const std::string& name) {
  const OwnOutput output = recognise_own_output(streams.field());
  if (output == OwnOutput::none) return false;
  std::string text = name;
  text += output == OwnOutput::record ? record_words : map_words;
  text += give_table;
  const std::string table = table_of(name, output);
  text += table.empty() ? std::string(".") : " (" + table + ").";
  console.refuse(RefusalCause::own_output, {text});
  return true;
}

}  // namespace cavmap
