#include "map/binary_map.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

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

}  // namespace
}  // namespace cavmap
