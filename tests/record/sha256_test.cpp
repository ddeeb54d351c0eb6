#include "record/sha256.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace cavmap {
namespace {

std::vector<Sha256Kind> kinds() {
  std::vector<Sha256Kind> found{Sha256Kind::portable};
  if (sha256_instructions_available()) found.push_back(Sha256Kind::hardware);
  return found;
}

const char* name_of(Sha256Kind kind) {
  return kind == Sha256Kind::portable ? "portable" : "hardware";
}

std::string digest_of(const std::string& bytes, Sha256Kind kind) {
  Sha256 sha(kind);
  sha.update(bytes);
  return Sha256::hex(sha.finish());
}

struct Vector {
  std::string message;
  const char* digest;
};

// The examples of FIPS 180: the empty message, one block, a 448-bit message whose padding
// takes a second block, an 896-bit one of two blocks, and a million a's.
TEST(Sha256, GivesTheStandardDigestsOnBothPaths) {
  const std::vector<Vector> vectors = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlm"
       "nopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Sha256Kind kind : kinds()) {
    for (const Vector& vector : vectors) {
      EXPECT_EQ(digest_of(vector.message, kind), vector.digest)
          << name_of(kind) << ", a message of " << vector.message.size() << " bytes";
    }
  }
}

// Every length around the block and padding boundaries, given in pieces of every size: the
// digest depends on the bytes alone, whichever path compresses them.
TEST(Sha256, SameDigestWhateverThePiecesAndThePath) {
  std::mt19937 random(20240521);
  std::uniform_int_distribution<int> byte(0, 255);
  for (std::size_t size = 0; size <= 300; ++size) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(byte(random));
    const std::string whole = digest_of(bytes, Sha256Kind::portable);
    for (const Sha256Kind kind : kinds()) {
      EXPECT_EQ(digest_of(bytes, kind), whole) << name_of(kind) << ", " << size << " bytes";
      for (const std::size_t piece :
           {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{65}}) {
        Sha256 sha(kind);
        for (std::size_t at = 0; at < size; at += piece) {
          sha.update(std::string_view(bytes).substr(at, piece));
        }
        EXPECT_EQ(Sha256::hex(sha.finish()), whole)
            << name_of(kind) << ", " << size << " bytes in pieces of " << piece;
      }
    }
  }
}

}  // namespace
}  // namespace cavmap
