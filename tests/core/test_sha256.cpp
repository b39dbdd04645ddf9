#include <gtest/gtest.h>

#include <string>

#include "core/sha256.h"

using quintrel::Sha256;
using quintrel::Sha256Hex;

// The test vectors of FIPS 180-4 (and NIST's examples), whole and fed in pieces
// that cross the 64-byte blocks and the padding's boundary at 56 bytes.
TEST(Sha256, StandardVectors) {
  const struct {
    std::string text;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sha256Hex(c.text), c.digest) << c.text.size();
    // With the processor's SHA instructions where it has them, and without.
    for (bool portable : {false, true})
      for (std::size_t piece : {1u, 3u, 63u, 65u, 200u}) {
        Sha256 s(portable);
        for (std::size_t i = 0; i < c.text.size(); i += piece) s.Add(std::string_view(c.text).substr(i, piece));
        EXPECT_EQ(s.HexDigest(), c.digest) << c.text.size() << " in pieces of " << piece << (portable ? ", portable" : "");
      }
  }
}

// Both ways of hashing agree on every length around the block and padding edges and
// on long inputs of many blocks at once.
TEST(Sha256, InstructionsAndPortableCodeAgree) {
  if (!quintrel::Sha256Accelerated()) GTEST_SKIP() << "no SHA instructions on this processor";
  std::string bytes;
  std::uint32_t x = 12345;
  for (int i = 0; i < 70000; ++i) {
    x = x * 1103515245u + 12345u;
    bytes += static_cast<char>(x >> 23);
  }
  for (std::size_t n : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u, 4096u, 65537u, 70000u}) {
    Sha256 fast, portable(true);
    fast.Add(std::string_view(bytes).substr(0, n));
    portable.Add(std::string_view(bytes).substr(0, n));
    EXPECT_EQ(fast.HexDigest(), portable.HexDigest()) << n;
  }
}

TEST(Sha256, OneMillionA) {
  Sha256 s;
  const std::string thousand(1000, 'a');
  for (int i = 0; i < 1000; ++i) s.Add(thousand);
  EXPECT_EQ(s.HexDigest(), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}
