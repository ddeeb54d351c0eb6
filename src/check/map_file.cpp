/*
 * Turns the bytes of a binary map into its field values, or into a one-line fault. A map is
 * map_points records of 32 bytes, six floats between two length words of 24. The size is tested
 * first, then the frames, then completeness, and values are filled in only when all of these hold.
 */
#include "check/map_file.h"

#include <cstdint>
#include <cstring>

#include "map/binary_map.h"
#include "record/file_bytes.h"

namespace cavmap {
namespace {

constexpr std::uint32_t length_word = 24;
constexpr std::size_t record_size = binary_map_record_size;  // 32
constexpr std::size_t map_bytes = static_cast<std::size_t>(map_points) * record_size;

// The copy works at any alignment and reads in this machine's byte order. The caller must keep
// offset + 4 within the bytes.
std::uint32_t word_at(const std::string& bytes, std::size_t offset) {
  std::uint32_t word = 0;
  std::memcpy(&word, bytes.data() + offset, 4);
  return word;
}

// Reverses the four bytes: 24 (0x00000018) becomes 0x18000000, or 402653184.
std::uint32_t swapped(std::uint32_t word) {
  return (word >> 24) | ((word >> 8) & 0xFF00u) | ((word << 8) & 0xFF0000u) | (word << 24);
}

}  // namespace

namespace {

// The size comes apart from the bytes, and one above map_bytes is refused before any byte is read.
MapRead map_of(const std::string& bytes, std::size_t size) {
  MapRead read;
  if (size > map_bytes) {
    read.fault = "wrong size: " + std::to_string(size) + " bytes, a map is " +
                 std::to_string(map_bytes) + " (" + std::to_string(map_points) +
                 " records of " + std::to_string(record_size) + " bytes)";
    return read;
  }
  if (size == 0) {
    read.fault = "empty file, not a map";
    return read;
  }
  // Rounds down, so a file of 100 bytes has 3 records to test and 4 bytes left over. Below 32
  // bytes the loop is skipped and the file is reported as truncated.
  const std::size_t records = size / record_size;
  for (std::size_t n = 0; n < records; ++n) {
    const std::uint32_t head = word_at(bytes, n * record_size);
    const std::uint32_t tail = word_at(bytes, n * record_size + record_size - 4);
    if (head == length_word && tail == length_word) continue;
    // When both words are wrong, the leading one is named.
    const bool leading = head != length_word;
    const std::uint32_t value = leading ? head : tail;
    read.fault = "record " + std::to_string(n + 1) + ": " + (leading ? "leading" : "trailing") +
                 " length word is " + std::to_string(static_cast<std::int32_t>(value)) +
                 ", not 24";
    if (value == swapped(length_word)) {
      read.fault += " (the map was written on a machine of the other byte order)";
    }
    return read;
  }
  if (size < map_bytes) {
    read.fault = "truncated: " + std::to_string(records) + " whole records of " +
                 std::to_string(map_points);
    if (const std::size_t partial = size % record_size; partial > 0) {
      read.fault += " and " + std::to_string(partial) + " bytes of the next";
    }
    return read;
  }
  read.field.values.resize(static_cast<std::size_t>(map_points) * map_components);
  for (std::size_t n = 0; n < static_cast<std::size_t>(map_points); ++n) {
    // The 4 skips the leading length word, and the 24 bytes copied stop short of the trailing one.
    std::memcpy(&read.field.values[n * map_components], bytes.data() + n * record_size + 4,
                map_components * sizeof(float));
  }
  return read;
}

}  // namespace

MapRead map_from_bytes(const std::string& bytes) {
  return map_of(bytes, bytes.size());
}

MapRead read_map_file(const std::string& path) {
  const FileBytes file = read_file_bytes(path, static_cast<std::int64_t>(map_bytes));
  if (!file) {
    MapRead read;
    read.fault = file.why();
    return read;
  }
  return map_of(file.bytes, static_cast<std::size_t>(file.size));
}

}  // namespace cavmap
