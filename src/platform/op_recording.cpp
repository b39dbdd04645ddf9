// The recording of file changes is the same on every platform: records go, in the
// order the operations ended, to a file the test reads back (tests/support's
// disk model). Record: kind byte, then its fields; numbers as 8 bytes little-endian,
// texts as their length and bytes.
#include "platform/op_recording.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace quintrel::platform {
namespace {

struct Recorder {
  std::mutex lock;
  std::FILE* out = nullptr;
  std::uint64_t seq = 0;  // records written
};

Recorder& TheRecorder() {
  static Recorder r;
  return r;
}

void PutNumber(std::FILE* f, std::uint64_t n) {
  unsigned char b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(n >> (8 * i));
  std::fwrite(b, 1, 8, f);
}

void PutText(std::FILE* f, const void* data, std::size_t n) {
  PutNumber(f, n);
  if (n) std::fwrite(data, 1, n, f);
}

void PutText(std::FILE* f, const std::string& s) { PutText(f, s.data(), s.size()); }

// Every record is flushed: a process that ends without its destructors loses none.
struct Put {
  explicit Put(char kind) : guard(TheRecorder().lock), f(TheRecorder().out) {
    if (f) std::fputc(kind, f);
  }
  ~Put() {
    if (!f) return;
    std::fflush(f);
    ++TheRecorder().seq;
  }
  std::lock_guard<std::mutex> guard;
  std::FILE* f;
};

// Switched on at start by the environment, for runs of whole programs.
const bool kFromEnvironment = [] {
  if (const char* p = std::getenv("QUINTREL_RECORD_CHANGES")) StartChangeRecording(p);
  return true;
}();

} // namespace

bool StartChangeRecording(const std::string& file) {
  (void)kFromEnvironment;
  StopChangeRecording();
  Recorder& r = TheRecorder();
  std::lock_guard<std::mutex> guard(r.lock);
  r.out = std::fopen(file.c_str(), "wb");
  r.seq = 0;
  if (r.out) detail::RecordingOn() = true;
  return r.out != nullptr;
}

void StopChangeRecording() {
  Recorder& r = TheRecorder();
  std::lock_guard<std::mutex> guard(r.lock);
  detail::RecordingOn() = false;
  if (r.out) std::fclose(r.out);
  r.out = nullptr;
}

namespace detail {

std::atomic<bool>& RecordingOn() {
  static std::atomic<bool> on{false};
  return on;
}

void RecordOpen(FileHandle handle, const std::string& path, bool created, std::int64_t modified) {
  Put p(created ? 'C' : 'O');
  if (!p.f) return;
  PutNumber(p.f, static_cast<std::uint64_t>(handle));
  PutText(p.f, path);
  PutNumber(p.f, static_cast<std::uint64_t>(modified));
}

void RecordWrite(FileHandle handle, std::int64_t offset, const void* data, std::size_t count, std::int64_t modified) {
  Put p('W');
  if (!p.f) return;
  PutNumber(p.f, static_cast<std::uint64_t>(handle));
  PutNumber(p.f, static_cast<std::uint64_t>(offset));
  PutText(p.f, data, count);
  PutNumber(p.f, static_cast<std::uint64_t>(modified));
}

void RecordModified(const std::string& path, std::int64_t modified) {
  Put p('T');
  if (!p.f) return;
  PutText(p.f, path);
  PutNumber(p.f, static_cast<std::uint64_t>(modified));
}

std::uint64_t RecordSyncBegin() {
  std::lock_guard<std::mutex> guard(TheRecorder().lock);
  return TheRecorder().seq;
}

void RecordSync(FileHandle handle, std::uint64_t seq) {
  Put p('S');
  if (!p.f) return;
  PutNumber(p.f, static_cast<std::uint64_t>(handle));
  PutNumber(p.f, seq);
}

namespace {
void PathRecord(char kind, const std::string& a, const std::string* b = nullptr) {
  Put p(kind);
  if (!p.f) return;
  PutText(p.f, a);
  if (b) PutText(p.f, *b);
}
} // namespace

void RecordRename(const std::string& from, const std::string& to) { PathRecord('R', from, &to); }
void RecordLink(const std::string& existing, const std::string& newName) { PathRecord('L', existing, &newName); }
void RecordUnlink(const std::string& path) { PathRecord('U', path); }
void RecordMkdir(const std::string& path) { PathRecord('M', path); }
void RecordRmdir(const std::string& path) { PathRecord('D', path); }
void RecordDirSync(const std::string& path) { PathRecord('Y', path); }

} // namespace detail
} // namespace quintrel::platform
