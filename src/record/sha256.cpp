#include "record/sha256.h"

#include <algorithm>
#include <cstring>

#include "record/host_sha256.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace cavmap {
namespace {

constexpr std::size_t block_size = 64;

// The first 32 bits of the fractional parts of the cube roots of the first 64 primes.
alignas(16) constexpr std::uint32_t round_constants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// The first 32 bits of the fractional parts of the square roots of the first 8 primes.
constexpr std::array<std::uint32_t, 8> initial_state = {
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19,
};

constexpr std::uint32_t rotate_right(std::uint32_t x, int n) {
  return (x >> n) | (x << (32 - n));
}

std::uint32_t big_endian_word(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

// One round of FIPS 180-4. Instead of moving each working variable one place on, the caller
// names them in turn: the round changes d and h, which the next round calls e and a. Ch and
// Maj are written in their forms of three and four operations.
[[gnu::always_inline]] inline void sha_round(std::uint32_t a, std::uint32_t b, std::uint32_t c,
                                             std::uint32_t& d, std::uint32_t e, std::uint32_t f,
                                             std::uint32_t g, std::uint32_t& h,
                                             std::uint32_t k_plus_w) {
  const std::uint32_t S1 = rotate_right(e, 6) ^ rotate_right(e, 11) ^ rotate_right(e, 25);
  const std::uint32_t choice = g ^ (e & (f ^ g));
  const std::uint32_t T1 = h + S1 + choice + k_plus_w;
  const std::uint32_t S0 = rotate_right(a, 2) ^ rotate_right(a, 13) ^ rotate_right(a, 22);
  const std::uint32_t majority = (a & b) | (c & (a | b));
  d += T1;
  h = T1 + S0 + majority;
}

// The compression function of FIPS 180-4, one block after another.
void compress_portable(std::uint32_t* state, const unsigned char* blocks, std::size_t count) {
  for (; count > 0; --count, blocks += block_size) {
    std::uint32_t w[64];
    for (int t = 0; t < 16; ++t) w[t] = big_endian_word(blocks + 4 * t);
    for (int t = 16; t < 64; ++t) {
      const std::uint32_t s0 =
          rotate_right(w[t - 15], 7) ^ rotate_right(w[t - 15], 18) ^ (w[t - 15] >> 3);
      const std::uint32_t s1 =
          rotate_right(w[t - 2], 17) ^ rotate_right(w[t - 2], 19) ^ (w[t - 2] >> 10);
      w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int t = 0; t < 64; t += 8) {
      sha_round(a, b, c, d, e, f, g, h, round_constants[t] + w[t]);
      sha_round(h, a, b, c, d, e, f, g, round_constants[t + 1] + w[t + 1]);
      sha_round(g, h, a, b, c, d, e, f, round_constants[t + 2] + w[t + 2]);
      sha_round(f, g, h, a, b, c, d, e, round_constants[t + 3] + w[t + 3]);
      sha_round(e, f, g, h, a, b, c, d, round_constants[t + 4] + w[t + 4]);
      sha_round(d, e, f, g, h, a, b, c, round_constants[t + 5] + w[t + 5]);
      sha_round(c, d, e, f, g, h, a, b, round_constants[t + 6] + w[t + 6]);
      sha_round(b, c, d, e, f, g, h, a, round_constants[t + 7] + w[t + 7]);
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
  }
}

#if defined(__x86_64__) || defined(__i386__)
// The same compression with the SHA extensions. The instructions keep the eight working
// variables as two vectors, ABEF and CDGH; each sha256rnds2 does two rounds, and
// sha256msg1 / sha256msg2 extend the message schedule four words at a time.
[[gnu::target("sha,sse4.1")]] void compress_hardware(std::uint32_t* state,
                                                     const unsigned char* blocks,
                                                     std::size_t count) {
  // Each 32-bit word of the block is big-endian.
  const __m128i byte_order = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
  const __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
  const __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
  const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
  const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
  __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
  __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);

  for (; count > 0; --count, blocks += block_size) {
    const __m128i abef_before = abef;
    const __m128i cdgh_before = cdgh;
    // Four groups of four schedule words, the oldest overwritten by the newest.
    __m128i words[4];
    for (int i = 0; i < 4; ++i) {
      words[i] = _mm_shuffle_epi8(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * i)), byte_order);
    }
#pragma GCC unroll 16
    for (int group = 0; group < 16; ++group) {
      const __m128i constants =
          _mm_load_si128(reinterpret_cast<const __m128i*>(round_constants + 4 * group));
      __m128i sum = _mm_add_epi32(words[group % 4], constants);
      cdgh = _mm_sha256rnds2_epu32(cdgh, abef, sum);
      sum = _mm_shuffle_epi32(sum, 0x0E);
      abef = _mm_sha256rnds2_epu32(abef, cdgh, sum);
      if (group < 12) {
        // W[t] = W[t-16] + s0(W[t-15]) + W[t-7] + s1(W[t-2]) for the group four ahead.
        const __m128i& w16 = words[group % 4];
        const __m128i& w12 = words[(group + 1) % 4];
        const __m128i& w8 = words[(group + 2) % 4];
        const __m128i& w4 = words[(group + 3) % 4];
        __m128i next = _mm_sha256msg1_epu32(w16, w12);
        next = _mm_add_epi32(next, _mm_alignr_epi8(w4, w8, 4));
        words[group % 4] = _mm_sha256msg2_epu32(next, w4);
      }
    }
    abef = _mm_add_epi32(abef, abef_before);
    cdgh = _mm_add_epi32(cdgh, cdgh_before);
  }

  const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}
#else
// Elsewhere (the browser build among them) the portable compression is the only one.
void compress_hardware(std::uint32_t* state, const unsigned char* blocks, std::size_t count) {
  compress_portable(state, blocks, count);
}
#endif

}  // namespace

bool sha256_instructions_available() {
#if defined(__x86_64__) || defined(__i386__)
  static const bool available = __builtin_cpu_supports("sha") && __builtin_cpu_supports("sse4.1");
  return available;
#else
  return false;
#endif
}

Sha256Kind best_sha256() {
  if (host_sha256_available()) return Sha256Kind::host;
  return sha256_instructions_available() ? Sha256Kind::hardware : Sha256Kind::portable;
}

Sha256::Sha256(Sha256Kind kind) : kind_(kind), state_(initial_state) {
  if (kind_ == Sha256Kind::host && !host_sha256_begin()) kind_ = Sha256Kind::portable;
}

void Sha256::compress(const unsigned char* blocks, std::size_t count) {
  if (kind_ == Sha256Kind::hardware && sha256_instructions_available()) {
    compress_hardware(state_.data(), blocks, count);
  } else {
    compress_portable(state_.data(), blocks, count);
  }
}

void Sha256::update(std::string_view bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t size = bytes.size();
  if (kind_ == Sha256Kind::host) {
    host_sha256_update(data, size);
    return;
  }
  length_ += size;
  if (pending_size_ > 0) {
    const std::size_t taken = std::min(size, block_size - pending_size_);
    std::memcpy(pending_.data() + pending_size_, data, taken);
    pending_size_ += taken;
    data += taken;
    size -= taken;
    if (pending_size_ < block_size) return;
    compress(pending_.data(), 1);
    pending_size_ = 0;
  }
  // Whole blocks straight from the caller's bytes, without a copy.
  const std::size_t whole = size / block_size;
  if (whole > 0) compress(data, whole);
  data += whole * block_size;
  size -= whole * block_size;
  if (size > 0) std::memcpy(pending_.data(), data, size);
  pending_size_ = size;
}

Sha256::Digest Sha256::finish() {
  if (kind_ == Sha256Kind::host) {
    Digest digest;
    host_sha256_finish(digest.data());
    kind_ = Sha256Kind::portable;
    return digest;
  }
  // The padding: a 1 bit, zeros up to 8 bytes before a block's end, then the length in bits.
  const std::uint64_t bits = length_ * 8;
  std::array<unsigned char, 2 * block_size> tail{};
  std::memcpy(tail.data(), pending_.data(), pending_size_);
  tail[pending_size_] = 0x80;
  const std::size_t tail_size = pending_size_ + 9 <= block_size ? block_size : 2 * block_size;
  for (int i = 0; i < 8; ++i) {
    tail[tail_size - 1 - static_cast<std::size_t>(i)] = static_cast<unsigned char>(bits >> (8 * i));
  }
  compress(tail.data(), tail_size / block_size);
  pending_size_ = 0;

  Digest digest;
  for (std::size_t i = 0; i < state_.size(); ++i) {
    for (std::size_t j = 0; j < 4; ++j) {
      digest[4 * i + j] = static_cast<unsigned char>(state_[i] >> (24 - 8 * j));
    }
  }
  return digest;
}

std::string Sha256::hex(const Digest& digest) {
  constexpr char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * digest.size());
  for (const unsigned char byte : digest) {
    text.push_back(digits[byte >> 4]);
    text.push_back(digits[byte & 0x0f]);
  }
  return text;
}

}  // namespace cavmap
