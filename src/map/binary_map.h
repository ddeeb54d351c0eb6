// The binary map: one framed record of 32 bytes per map point, the form PARMELA loads;
// written record by record, and read back whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "map/map_record.h"
#include "map_layout/map_records.h"
#include "map_layout/map_size.h"

namespace cavmap {

// Writes exactly binary_map_record_size bytes to out32: the length word 24 (the data bytes
// that follow), the six components EX, EY, EZ, BX, BY, BZ as their float bit patterns, and
// the length word again, all in the native byte order. The patterns are copied unchanged,
// so a negative zero, an infinity or a not-a-number keeps its exact bits.
inline void encode_binary_record(const MapRecord& record, unsigned char* out32) {
  constexpr std::uint32_t length_word = binary_map_length_word;
  static_assert(sizeof record == length_word && binary_map_record_size == 2 * 4 + length_word,
                "the record's six floats are its data bytes, in order and without padding");
  std::memcpy(out32, &length_word, 4);
  std::memcpy(out32 + 4, &record, sizeof record);
  std::memcpy(out32 + 4 + sizeof record, &length_word, 4);
}

inline constexpr int map_components = static_cast<int>(map_record_components);
inline constexpr const char* component_names[map_components] = {"EX", "EY", "EZ",
                                                                 "BX", "BY", "BZ"};

// The map's values in file order: planes in the order the side wrote them, then rows (y),
// then columns (x), then the six components.
struct MapField {
  std::vector<float> values;

  static std::size_t at(int plane, int row, int column, int component = 0) {
    return ((static_cast<std::size_t>(plane) * map_rows + static_cast<std::size_t>(row)) *
                map_columns +
            static_cast<std::size_t>(column)) *
               map_components +
           static_cast<std::size_t>(component);
  }
  float operator()(int plane, int row, int column, int component) const {
    return values[at(plane, row, column, component)];
  }
};

// The map, or why the bytes are not one (one line without the file's name).
struct MapRead {
  MapField field;
  std::string fault;
};

// The decoder of a binary map's bytes as they come, block by block: each record checked for
// its length words, its values kept, and the first faulty one remembered; the size of the
// whole is judged at the end.
class BinaryMapDecoder {
 public:
  explicit BinaryMapDecoder(MapRead& read);
  void take(std::string_view bytes);
  // The map, or the fault of bytes `size` long in all.
  void finish(std::size_t size);

 private:
  bool stopped() const;
  void record(const char* bytes);

  MapRead& read_;
  std::size_t records_ = 0;
  char gathered_[binary_map_record_size] = {};
  std::size_t pending_ = 0;
};

// The map that the bytes of a binary map file hold.
MapRead decode_binary_map(std::string_view bytes);

}  // namespace cavmap
