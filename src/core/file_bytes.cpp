#include "core/file_bytes.h"

#include <cstdint>
#include <cstdio>

#include "core/file_unit.h"
#include "core/run_record.h"
#include "platform/platform.h"

namespace quintrel {

bool ReadFileBytes(const std::string& name, std::string& bytes, int share) {
  bytes.clear();
  if (name.empty()) return false;
  platform::FileHandle h = platform::kNoFile;
  if (platform::FileOpen(name, platform::kAccessRead | (share & kShareExclusive), h) != 0) return false;
  char buf[16384];
  bool ok = true;
  for (;;) {
    std::size_t done = 0;
    if (platform::FileRead(h, buf, sizeof buf, done) != 0) {
      ok = false;
      break;
    }
    if (done == 0) break;
    bytes.append(buf, done);
  }
  if (platform::FileClose(h) != 0) ok = false;
  if (!ok) bytes.clear();
  return ok;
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
  platform::DirSync(dir);
  return true;
}

std::string Fingerprint(const std::string& bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return std::to_string(bytes.size()) + "-" + hex;
}

} // namespace quintrel
