#pragma once
// SHA-256 (FIPS 180-4), for telling file contents apart across renames: the
// watched-folder import keys what it did by the content, not by the name.
#include <cstdint>
#include <string>
#include <string_view>

namespace quintrel {

class Sha256 {
public:
  Sha256();
  void Add(std::string_view bytes);
  // The digest as 64 lower-case hex digits; the object is used up.
  std::string HexDigest();

private:
  void Block(const unsigned char* p);
  std::uint32_t h_[8];
  unsigned char buf_[64];
  std::size_t used_ = 0;
  std::uint64_t length_ = 0;
};

// The digest of bytes as 64 lower-case hex digits.
std::string Sha256Hex(std::string_view bytes);

} // namespace quintrel
