// SHA-256 (FIPS 180-4) of a stream of bytes, for the record that ties a map to the table it
// was made from. Two compression functions give the same digest: a portable one, and one
// that uses the processor's SHA extensions (x86 SHA-NI), taken where the processor has them.
// Where a host runs the program and has a SHA-256 of its own (node, for the browser build's
// module), the host's is taken instead: the same digest, without the program's compression.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cavmap {

// How the 64-byte blocks are compressed. All give the same digest; the hardware one only
// runs where the processor offers the instructions, and the host's only where there is one
// (see host_sha256_available); elsewhere either is the portable one.
enum class Sha256Kind { portable, hardware, host };
bool sha256_instructions_available();
// The host's where there is one, else the hardware compression where the processor offers
// it, else the portable one.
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

  Sha256Kind kind_;  // host only while the host's digest is being made
  std::array<std::uint32_t, 8> state_;
  std::array<unsigned char, 64> pending_{};  // the start of a block not yet complete
  std::size_t pending_size_ = 0;
  std::uint64_t length_ = 0;  // bytes given so far
};

}  // namespace cavmap
