/*
 * Decodes a binary map that arrives in blocks of whatever length. Full records are decoded
 * straight from the block, and one split between blocks is gathered in a small buffer first.
 * Decoding stops at the first faulty record or when the map is full. The finishing call comes
 * last, as it judges the total size and empties the values if there is a fault.
 */
#include "map/binary_map.h"

#include <algorithm>

namespace cavmap {
namespace {

constexpr std::size_t record_size = binary_map_record_size;
constexpr std::uint32_t length_word = binary_map_length_word;
constexpr std::size_t map_bytes = static_cast<std::size_t>(map_points) * record_size;

// Copied with memcpy because a record may start at an address not aligned for a 32-bit word.
std::uint32_t word_at(const char* bytes, std::size_t offset) {
  std::uint32_t word = 0;
  std::memcpy(&word, bytes + offset, 4);
  return word;
}

std::uint32_t swapped(std::uint32_t word) {
  return (word >> 24) | ((word >> 8) & 0xFF00u) | ((word << 8) & 0xFF0000u) | (word << 24);
}

}  // namespace

BinaryMapDecoder::BinaryMapDecoder(MapRead& read) : read_(read) {
  // Sized up front, as record() copies into place by index.
  read_.field.values.resize(static_cast<std::size_t>(map_points) * map_components);
}

void BinaryMapDecoder::take(std::string_view bytes) {
  while (!bytes.empty() && !stopped()) {
    if (pending_ > 0 || bytes.size() < record_size) {
      // A record split between two blocks is gathered first.
      const std::size_t part = std::min(record_size - pending_, bytes.size());
      std::memcpy(gathered_ + pending_, bytes.data(), part);
      pending_ += part;
      bytes.remove_prefix(part);
      if (pending_ == record_size) {
        record(gathered_);
        pending_ = 0;
      }
      continue;
    }
    // Leaves fewer than 32 bytes for the gathering branch on the next pass.
    for (; bytes.size() >= record_size && !stopped(); bytes.remove_prefix(record_size)) {
      record(bytes.data());
    }
  }
}

void BinaryMapDecoder::finish(std::size_t size) {
  std::string& fault = read_.fault;
  // A wrong total replaces a record's fault, whereas a short file keeps it and is called truncated
  // only if its records were good. For 1000 bytes that reads 31 whole records and 8 bytes of the
  // next.
  if (size > map_bytes) {
    fault = "wrong size: " + std::to_string(size) + " bytes, a map is " +
            std::to_string(map_bytes) + " (" + std::to_string(map_points) + " records of " +
            std::to_string(record_size) + " bytes)";
  } else if (size == 0) {
    fault = "empty file, not a map";
  } else if (fault.empty() && size < map_bytes) {
    const std::size_t records = size / record_size;
    fault = "truncated: " + std::to_string(records) + " whole records of " +
            std::to_string(map_points);
    if (const std::size_t partial = size % record_size; partial > 0) {
      fault += " and " + std::to_string(partial) + " bytes of the next";
    }
  }
  if (!fault.empty()) read_.field.values = {};
}

bool BinaryMapDecoder::stopped() const {
  // The second test keeps record() from writing past the values when more bytes follow the last
  // record.
  return !read_.fault.empty() || records_ == static_cast<std::size_t>(map_points);
}

void BinaryMapDecoder::record(const char* bytes) {
  const std::uint32_t head = word_at(bytes, 0);
  const std::uint32_t tail = word_at(bytes, record_size - 4);
  if (head == length_word && tail == length_word) {
    std::memcpy(&read_.field.values[records_ * map_components], bytes + 4,
                map_components * sizeof(float));
    ++records_;
    return;
  }
  // When both words are wrong, the leading one is reported.
  const bool leading = head != length_word;
  const std::uint32_t value = leading ? head : tail;
  read_.fault = "record " + std::to_string(records_ + 1) + ": " +
                (leading ? "leading" : "trailing") + " length word is " +
                std::to_string(static_cast<std::int32_t>(value)) + ", not " +
                std::to_string(length_word);
  // A length of 24 in the other byte order reads as 0x18000000, or 402653184.
  if (value == swapped(length_word)) {
    read_.fault += " (the map was written on a machine of the other byte order)";
  }
}

MapRead decode_binary_map(std::string_view bytes) {
  MapRead read;
  BinaryMapDecoder decoder(read);
  decoder.take(bytes);
  decoder.finish(bytes.size());
  return read;
}

}  // namespace cavmap
