#pragma once
// SHA-256 (FIPS 180-4), for telling file contents apart across renames: the
// watched-folder import keys what it did by the content, not by the name.
#include <cstdint>
#include <string>
#include <string_view>

namespace quintrel {

class Sha256 {
public:
  // portable: without the processor's SHA instructions even where it has them.
  explicit Sha256(bool portable = false);
  void Add(std::string_view bytes);
  // The digest as 64 lower-case hex digits; the object is used up.
  std::string HexDigest();

private:
  void Blocks(const unsigned char* p, std::size_t count);
  void Block(const unsigned char* p);
  bool fast_;
  std::uint32_t h_[8];
  unsigned char buf_[64];
  std::size_t used_ = 0;
  std::uint64_t length_ = 0;
};

// The digest of bytes as 64 lower-case hex digits.
std::string Sha256Hex(std::string_view bytes);

// Whether this processor hashes with its SHA instructions (a run hashes its export
// file, and the portable code cost it a tenth of its processor time).
bool Sha256Accelerated();

} // namespace quintrel
