#include "core/file_bytes.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <cstdio>

#include "core/file_objects.h"
#include "core/paths.h"
#include "core/run_record.h"
#include "platform/platform.h"

namespace quintrel {

bool ReadFileBytes(const std::string& name, std::string& bytes, int share) {
  bytes.clear();
  if (name.empty()) return false;
  platform::FileHandle h = platform::kNoFile;
  if (platform::FileOpen(name, platform::kAccessRead | (share & kShareExclusive), h) != 0) return false;
  // Into a buffer of the file's size; the rest of a file that grew meanwhile in
  // blocks, without regrowing that buffer.
  const std::int64_t size = platform::OpenFileSize(h);
  bytes.resize(size > 0 ? static_cast<std::size_t>(size) + 1 : 0);
  std::size_t done = 0;
  bool ok = bytes.empty() || platform::FileRead(h, bytes.data(), bytes.size(), done) == 0;
  bytes.resize(ok ? done : 0);
  while (ok && (done > 0 || bytes.empty())) {
    char block[65536];
    if (platform::FileRead(h, block, sizeof block, done) != 0) ok = false;
    if (!ok || done == 0) break;
    bytes.append(block, done);
  }
  if (platform::FileClose(h) != 0) ok = false;
  if (!ok) bytes.clear();
  return ok;
}

bool FileHoldsBytes(const std::string& name, std::string_view bytes, int share) {
  if (name.empty()) return false;
  platform::FileHandle h = platform::kNoFile;
  if (platform::FileOpen(name, platform::kAccessRead | (share & kShareExclusive), h) != 0) return false;
  bool same = true;
  std::size_t at = 0;
  char block[65536];
  for (;;) {
    std::size_t done = 0;
    if (platform::FileRead(h, block, sizeof block, done) != 0) {
      same = false;
      break;
    }
    if (done == 0) break;
    if (done > bytes.size() - at || std::memcmp(block, bytes.data() + at, done) != 0) {
      same = false;
      break;
    }
    at += done;
  }
  if (platform::FileClose(h) != 0) same = false;
  return same && at == bytes.size();
}

bool WriteFileSafely(const std::string& name, const std::string& bytes) {
  const std::string dir = ExtractDir(name);
  // The temporary name is taken by creating it and noted in the run's record, so a
  // killed run's leftover is cleared by the next start.
  platform::FileHandle h = platform::kNoFile;
  const std::string temp = CreateUniqueFile(dir, "~" + ExtractName(name) + ".", ".tmp", &h);
  if (temp.empty()) return false;
  std::size_t done = 0;
  bool ok = bytes.empty() || platform::FileWrite(h, bytes.data(), bytes.size(), done) == 0;
  ok = ok && platform::FileSync(h) == 0;
  ok = platform::FileClose(h) == 0 && ok;
  ok = ok && platform::FileRename(temp, name);
  if (!ok) platform::FileDelete(temp);
  RecordTempGone(temp);
  if (!ok) return false;
  // At once, also during a run: the transfer journal must be durable before the
  // chart it names is replaced, or an undo after a crash could miss that chart.
  platform::DirSync(dir);
  return true;
}

namespace {

std::string PrintText(std::size_t size, char separator, std::uint64_t h) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return std::to_string(size) + separator + hex;
}

// FNV-1a, a byte at a time: the fingerprint of earlier versions.
std::uint64_t ByteHash(const std::string& bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// Eight bytes as a little-endian number, the same on every machine.
std::uint64_t Word(const unsigned char* p) {
  std::uint64_t w = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&w, p, 8);
  } else {
    for (int i = 0; i < 8; ++i) w |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  }
  return w;
}

constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;

std::uint64_t Lane(std::uint64_t lane, std::uint64_t word) {
  lane = (lane ^ word) * kMul;
  return lane ^ (lane >> 32);
}

// Four independent lanes of eight bytes each: a chart is hashed several times per
// run, and a byte at a time cost more than decoding it. (Lanes in locals: held in
// an array, they were reloaded after every byte read.)
std::uint64_t LaneHash(const std::string& bytes) {
  std::uint64_t a = kMul, b = kMul ^ 0x1234567, c = kMul ^ 0x89ABCDEF, d = kMul ^ 0xFEDCBA9876ull;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size();
  for (; n >= 32; p += 32, n -= 32) {
    a = Lane(a, Word(p));
    b = Lane(b, Word(p + 8));
    c = Lane(c, Word(p + 16));
    d = Lane(d, Word(p + 24));
  }
  std::uint64_t h = static_cast<std::uint64_t>(bytes.size()) * kMul;
  for (std::uint64_t l : {a, b, c, d}) {
    h = (h ^ l) * kMul;
    h ^= h >> 29;
  }
  for (; n > 0; ++p, --n) h = (h ^ *p) * 1099511628211ull;
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return h;
}

} // namespace

std::string Fingerprint(const std::string& bytes) { return PrintText(bytes.size(), ':', LaneHash(bytes)); }

bool MatchesFingerprint(const std::string& bytes, const std::string& print) {
  const std::size_t sep = print.find_first_of(":-");
  if (sep == std::string::npos || print.compare(0, sep, std::to_string(bytes.size())) != 0) return false;
  return print == (print[sep] == ':' ? Fingerprint(bytes) : PrintText(bytes.size(), '-', ByteHash(bytes)));
}

} // namespace quintrel
