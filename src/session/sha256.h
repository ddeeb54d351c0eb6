// SHA-256 (FIPS 180-4) of a stream of bytes, for the record that ties a map to the table it
// was made from. Two compression functions give the same digest: a portable one, and one
// that uses the processor's SHA extensions (x86 SHA-NI), taken where the processor has them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cavmap {

// How the 64-byte blocks are compressed. Both give the same digest; the hardware one only
// runs where the processor offers the instructions.
enum class Sha256Kind { portable, hardware };
bool sha256_instructions_available();
// The hardware compression where the processor offers it, the portable one elsewhere.
Sha256Kind best_sha256();

class Sha256 {
 public:
  static constexpr std::size_t digest_size = 32;
  using Digest = std::array<unsigned char, digest_size>;

  explicit Sha256(Sha256Kind kind = best_sha256());

  void update(std::string_view bytes);
  // The digest of everything given so far. The object is spent afterwards.
  Digest finish();

  // 64 lower-case hexadecimal digits.
  static std::string hex(const Digest& digest);

 private:
  void compress(const unsigned char* blocks, std::size_t count);

  Sha256Kind kind_;
  std::array<std::uint32_t, 8> state_;
  std::array<unsigned char, 64> pending_{};  // the start of a block not yet complete
  std::size_t pending_size_ = 0;
  std::uint64_t length_ = 0;  // bytes given so far
};

}  // namespace cavmap
