#include "check/inputs/map_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "map/binary_map.h"
#include "record/file_bytes.h"

namespace cavmap {
namespace {

constexpr std::uint32_t length_word = 24;
constexpr std::size_t record_size = binary_map_record_size;  // 32
constexpr std::size_t map_bytes = static_cast<std::size_t>(map_points) * record_size;

std::uint32_t word_at(const char* bytes, std::size_t offset) {
  std::uint32_t word = 0;
  std::memcpy(&word, bytes + offset, 4);
  return word;
}

std::uint32_t swapped(std::uint32_t word) {
  return (word >> 24) | ((word >> 8) & 0xFF00u) | ((word << 8) & 0xFF0000u) | (word << 24);
}

// The map's records as they come, in order: each checked for its length words, its values
// kept, and the first faulty one remembered. The file's size is judged at the end.
class MapRecords {
 public:
  explicit MapRecords(MapRead& read) : read_(read) {
    read_.field.values.resize(static_cast<std::size_t>(map_points) * map_components);
  }

  void take(std::string_view bytes) {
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
      for (; bytes.size() >= record_size && !stopped(); bytes.remove_prefix(record_size)) {
        record(bytes.data());
      }
    }
  }

  // The map, or the fault of a file of `size` bytes.
  void finish(std::size_t size) {
    std::string& fault = read_.fault;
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

 private:
  bool stopped() const { return !read_.fault.empty() || records_ == static_cast<std::size_t>(map_points); }

  void record(const char* bytes) {
    const std::uint32_t head = word_at(bytes, 0);
    const std::uint32_t tail = word_at(bytes, record_size - 4);
    if (head == length_word && tail == length_word) {
      std::memcpy(&read_.field.values[records_ * map_components], bytes + 4,
                  map_components * sizeof(float));
      ++records_;
      return;
    }
    const bool leading = head != length_word;
    const std::uint32_t value = leading ? head : tail;
    read_.fault = "record " + std::to_string(records_ + 1) + ": " + (leading ? "leading" : "trailing") +
                  " length word is " + std::to_string(static_cast<std::int32_t>(value)) + ", not 24";
    if (value == swapped(length_word)) {
      read_.fault += " (the map was written on a machine of the other byte order)";
    }
  }

  MapRead& read_;
  std::size_t records_ = 0;
  char gathered_[record_size] = {};
  std::size_t pending_ = 0;
};

}  // namespace

MapRead map_from_bytes(const std::string& bytes) {
  MapRead read;
  MapRecords records(read);
  records.take(bytes);
  records.finish(bytes.size());
  return read;
}

MapRead read_map_file(const std::string& path) {
  MapRead read;
  MapRecords records(read);
  const FileBytes file =
      read_file_blocks(path, [&records](std::string_view block) { records.take(block); });
  if (!file) {
    read = MapRead{};
    read.fault = file.why();
    return read;
  }
  records.finish(static_cast<std::size_t>(file.size));
  return read;
}

}  // namespace cavmap
