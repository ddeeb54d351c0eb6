#include "map/binary_map.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace cavmap {
namespace {

// The bytes of a sequence of 32-bit words in this machine's byte order.
std::array<unsigned char, 32> native_bytes(const std::array<std::uint32_t, 8>& words) {
  std::array<unsigned char, 32> bytes;
  std::memcpy(bytes.data(), words.data(), bytes.size());
  return bytes;
}

std::array<unsigned char, 32> encoded(const MapRecord& record) {
  std::array<unsigned char, 32> bytes;
  bytes.fill(0xa5);
  encode_binary_record(record, bytes.data());
  return bytes;
}

TEST(BinaryMap, RecordIsFramedByTheDataLength) {
  const MapRecord record{0.3f, 0.4f, 1.0f, -1.2f, 0.9f, 0.0f};
  // The big-endian form of this record is 00000018 3e99999a 3ecccccd 3f800000 bf99999a
  // 3f666666 00000000 00000018; on any machine the same words appear in native order.
  EXPECT_EQ(encoded(record), native_bytes({0x00000018, 0x3e99999a, 0x3ecccccd, 0x3f800000,
                                           0xbf99999a, 0x3f666666, 0x00000000, 0x00000018}));
}

TEST(BinaryMap, SpecialValuesKeepTheirExactBits) {
  const MapRecord record{-0.0f,
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         std::bit_cast<float>(std::uint32_t{0xffc1'2345}),  // NaN with payload
                         std::numeric_limits<float>::denorm_min(),
                         -std::numeric_limits<float>::max()};
  EXPECT_EQ(encoded(record), native_bytes({0x00000018, 0x80000000, 0x7f800000, 0xff800000,
                                           0xffc12345, 0x00000001, 0xff7fffff, 0x00000018}));
}

// A whole map of distinct values, as the encoder writes it: point n's component c is n + c/8.
std::string whole_map() {
  std::string bytes(static_cast<std::size_t>(map_points) * binary_map_record_size, '\0');
  for (std::int32_t n = 0; n < map_points; ++n) {
    const float base = static_cast<float>(n);
    const MapRecord record{base, base + 0.125f, base + 0.25f, base + 0.375f, base + 0.5f,
                           base + 0.625f};
    encode_binary_record(record, reinterpret_cast<unsigned char*>(bytes.data()) +
                                     static_cast<std::size_t>(n) * binary_map_record_size);
  }
  return bytes;
}

TEST(BinaryMap, DecoderReadsBackWhatTheEncoderWroteInBlocksOfAnySize) {
  const std::string bytes = whole_map();
  // Whole, then in blocks that split records anywhere (7 bytes, a prime that never divides
  // 32), as a file is read.
  for (const std::size_t block : {bytes.size(), std::size_t{7}, std::size_t{65536}}) {
    MapRead read;
    BinaryMapDecoder decoder(read);
    for (std::size_t at = 0; at < bytes.size(); at += block) {
      decoder.take(std::string_view(bytes).substr(at, block));
    }
    decoder.finish(bytes.size());
    ASSERT_EQ(read.fault, "") << block;
    ASSERT_EQ(read.field.values.size(), static_cast<std::size_t>(map_points) * map_components);
    for (const std::int32_t n : {0, 1, 1520, 1521, map_points - 1}) {
      const int plane = n / (map_rows * map_columns);
      const int row = n / map_columns % map_rows;
      const int column = n % map_columns;
      for (int c = 0; c < map_components; ++c) {
        EXPECT_EQ(read.field(plane, row, column, c), static_cast<float>(n) + 0.125f * c)
            << "point " << n << ", " << component_names[c] << ", blocks of " << block;
      }
    }
  }
}

TEST(BinaryMap, DecoderNamesWhatMakesBytesNoMap) {
  const std::string map = whole_map();
  std::string swapped = map;
  std::swap(swapped[0], swapped[3]);  // the first length word, bytes reversed: 24 << 24
  std::swap(swapped[1], swapped[2]);
  std::string bad_tail = map;
  bad_tail[2 * binary_map_record_size - 4] = 25;  // the second record's trailing word
  const struct {
    std::string bytes;
    std::string fault;
  } cases[] = {
      {"", "empty file, not a map"},
      {map.substr(0, 1000 * binary_map_record_size + 5),
       "truncated: 1000 whole records of 150579 and 5 bytes of the next"},
      {map + "x", "wrong size: 4818529 bytes, a map is 4818528 (150579 records of 32 bytes)"},
      {swapped, "record 1: leading length word is 402653184, not 24 (the map was written on a "
                "machine of the other byte order)"},
      {bad_tail, "record 2: trailing length word is 25, not 24"},
  };
  for (const auto& c : cases) {
    const MapRead read = decode_binary_map(c.bytes);
    EXPECT_EQ(read.fault, c.fault);
    EXPECT_TRUE(read.field.values.empty()) << c.fault;
  }
}

}  // namespace
}  // namespace cavmap
