/*
 * Implements the program's file objects, path helpers and the lock-file protocol. Each Open sets
 * Name and Mode and then calls OpenFile; ReadBlock and WriteBlock send any platform failure to
 * Error, which reports it, sets Failed and AtEof and closes, so later calls return 0 or "" without
 * further messages. TTxtRFile reads text through a 1024-byte buffer and cuts lines from it in
 * pieces of at most 255 bytes. The lock functions share the process-wide HeldLocks set and write
 * every lock and every set-aside file they make into the run record.
 */
#include "core/file_unit.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <set>
#include <thread>

#include "core/busy_wait.h"
#include "core/cp1252.h"
#include "core/messages.h"
#include "core/run_record.h"
#include "core/text_util.h"

namespace quintrel {
namespace {

constexpr int kErrorPos = 4;  // bottom right

// Copies only when s is longer than n; a shorter string comes back as it is.
std::string Cut(const std::string& s, std::size_t n) { return s.size() > n ? s.substr(0, n) : s; }

bool IsSep(char c) {
  // Platforms that ignore case take both slash kinds as separators; the others take only kPathSep.
  if constexpr (platform::kCaseInsensitiveNames) return c == '\\' || c == '/';
  return c == kPathSep;
}

bool IsAbsolute(const std::string& name) {
  if constexpr (platform::kCaseInsensitiveNames) {
    // Any ':' counts as a drive prefix, so "D:x" is absolute here as well and JoinPath leaves it
    // alone.
    return name.find(':') != std::string::npos || (!name.empty() && IsSep(name[0]));
  }
  return !name.empty() && name[0] == kPathSep;
}

// Index where the file-name part begins.
std::size_t NameStart(const std::string& path) {
  // Scans from the end, so the result is one past the last separator (or drive colon): "/a/b.txt"
  // gives 3, and "b.txt" gives 0.
  for (std::size_t i = path.size(); i > 0; --i) {
    if (IsSep(path[i - 1]) || (platform::kCaseInsensitiveNames && path[i - 1] == ':')) return i;
  }
  return 0;
}

// "x.abc" -> "x." + mark + "ab"; "x" -> "x." + mark. Formed at the first "." of
// the file-name part, so files in one directory never share the name.
std::string MarkedName(const std::string& name, const std::string& mark) {
  std::size_t dot = name.find('.', NameStart(name));
  if (dot == std::string::npos) return name + "." + mark;
  // Keeps at most two characters after the dot: "x.abc" with "_" gives "x._ab", and "x.a" gives
  // "x._a".
  return name.substr(0, dot + 1) + mark + name.substr(dot + 1, 2);
}

// Days since a fixed origin for a civil date; only differences are used.
long DayNumber(int y, int m, int d) {
  // Counts years from March, so a leap day falls at the end of its year; January 2024 is handled
  // as month 11 of 2023.
  y -= m <= 2;
  long era = (y >= 0 ? y : y - 399) / 400;
  long yoe = y - era * 400;
  // Day of the March-based year: for m = 1 the factor is m + 9 = 10, so (1530 + 2) / 5 = 306 days
  // come before the 1st of January.
  long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe;
}

// Locks this process has set, so setting one again renews it.
std::set<std::string>& HeldLocks() {
  // Process-wide and lives until exit; SetLock adds to it and ReleaseLock removes from it.
  static std::set<std::string> held;
  return held;
}

const std::string& LockContent() {
  static const std::string content = "Locked\r\n";
  return content;
}

bool WriteAll(platform::FileHandle h, const std::string& data) {
  std::size_t done = 0;
  // True only when the single platform write succeeded and took every byte.
  return platform::FileWrite(h, data.data(), data.size(), done) == 0 && done == data.size();
}

} // namespace

// --- TGFile ------------------------------------------------------------------
TGFile::~TGFile() {
  // Closes without Report, so a failing close in the destructor shows no dialog.
  if (Opened) platform::FileClose(handle_);
  Opened = 0;
  handle_ = platform::kNoFile;
  DropReplacement();
}

void TGFile::DropReplacement() {
  if (!pendingTemp_.empty()) {
    platform::FileDelete(pendingTemp_);
    RecordTempGone(pendingTemp_);
  }
  // Clears the name even when there was none, then lets go of any held target handle.
  pendingTemp_.clear();
  ReleaseTarget();
}

void TGFile::ReleaseTarget() {
  if (heldTarget_ != platform::kNoFile) platform::FileClose(heldTarget_);
  heldTarget_ = platform::kNoFile;
}

void TGFile::Report(const std::string& message) {
  // Sets the dialog position before ErrorMsg; Failed and AtEof then stop every reading loop.
  DlgPos = kErrorPos;
  ErrorMsg(Name + ": " + Cut(message, 80));
  Failed = true;
  AtEof = true;
}

void TGFile::Error(const std::string& message) {
  Report(message);
  Close();
}

void TGFile::OpenFile() {
  if (Opened) return;
  Failed = false;
  AtEof = false;
  // Reset so that Opened is 1 only after the open has succeeded below.
  Opened = 0;
  // A file another run holds is waited for as long as the run may wait.
  RetryWhileBusy([this] {
    IOErr = platform::FileOpen(Name, Mode, handle_);
    // Returning true ends the retries: either the open worked or the file does not exist, and a
    // missing file is not waited for.
    return IOErr == 0 || !platform::FileExists(Name);
  });
  if (IOErr != 0) {
    Error(Ansi("Datei kann nicht geöffnet werden!"));
  } else {
    Opened = 1;
  }
}

int32_t TGFile::ReadBlock(void* buffer, int32_t count) {
  if (!Opened || count < 1) return 0;
  std::size_t done = 0;
  // done may be less than count at the end of the file; a short read is no error.
  IOErr = platform::FileRead(handle_, buffer, static_cast<std::size_t>(count), done);
  if (IOErr != 0) {
    Error(Ansi("Lesefehler!"));
    return 0;
  }
  return static_cast<int32_t>(done);
}

std::string TGFile::ReadToEnd() {
  std::string bytes;
  const std::int64_t size = Opened ? platform::OpenFileSize(handle_) : -1;
  // One byte more than the size, so an unchanged file is read in a single call; the buffer is
  // capped at 1 GiB, and a file of size 0 or unknown size starts with an empty buffer.
  bytes.resize(size > 0 ? std::min<std::size_t>(static_cast<std::size_t>(size) + 1, 1u << 30) : 0);
  int32_t n = bytes.empty() ? 0 : ReadBlock(bytes.data(), static_cast<int32_t>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(n));
  // Without regrowing the large buffer.
  while (!Failed && (n > 0 || bytes.empty())) {
    char block[65536];
    n = ReadBlock(block, static_cast<int32_t>(sizeof block));
    if (n <= 0) break;
    bytes.append(block, static_cast<std::size_t>(n));
  }
  // A partial result is never returned: a reported error gives "".
  if (Failed) bytes.clear();
  return bytes;
}

int32_t TGFile::WriteBlock(const void* buffer, int32_t count) {
  if (!Opened || count < 1) return 0;
  std::size_t done = 0;
  IOErr = platform::FileWrite(handle_, buffer, static_cast<std::size_t>(count), done);
  if (IOErr != 0) {
    Error(Ansi("Schreibfehler!"));
    return 0;
  }
  return static_cast<int32_t>(done);
}

bool TGFile::CloseHandle() {
  if (!Opened) return true;
  IOErr = platform::FileClose(handle_);
  // The handle counts as closed even when the close fails, so no second close is tried.
  handle_ = platform::kNoFile;
  Opened = 0;
  if (IOErr == 0) return true;
  Report(Ansi("Fehler beim Schließen der Datei!"));
  return false;
}

void TGFile::Close() {
  // The handle is closed first, then a pending replacement's temporary file is removed.
  CloseHandle();
  DropReplacement();
}

// --- TTxtRFile ---------------------------------------------------------------
void TTxtRFile::Open(const std::string& name, int share) {
  Name = name;
  // Mode is the share flag (0 or 16) plus the read access code.
  Mode = static_cast<int16_t>(share + platform::kAccessRead);
  heldByte_ = false;
  BufCount = 0;
  // BufPos > BufCount marks the buffer as used up; FillBuffer starts a new block.
  BufPos = 1;
  OpenFile();
  if (!Failed && !AtEof) FillBuffer();
}

void TTxtRFile::FillBuffer() {
  int32_t start = 0;
  if (heldByte_) {
    // A byte read ahead by the previous Ctrl-Z check opens this block, so nothing is lost between
    // blocks.
    Buf[0] = held_;
    heldByte_ = false;
    start = 1;
  }
  BufCount = start + ReadBlock(Buf + start, static_cast<int32_t>(sizeof Buf) - start);
  BufPos = 1;
  if (Failed) {
    BufCount = 0;
    return;
  }
  // A Ctrl-Z ends the data only as the very last byte of the file: look one byte
  // ahead and keep that byte for the next block when there is one.
  if (BufCount > 0 && Buf[BufCount - 1] == kCtrlZ) {
    char next = 0;
    int32_t n = ReadBlock(&next, 1);
    if (Failed) {
      BufCount = 0;
      return;
    }
    if (n == 0) {
      --BufCount;
    } else {
      held_ = next;
      heldByte_ = true;
    }
  }
  // Only an empty block ends the data; a short block still counts as data.
  if (BufCount == 0) AtEof = true;
}

template <class Append>
std::string TTxtRFile::ReadLine(Append append) {
  Line.clear();
  if (Failed || AtEof) return std::string();
  if (!Opened) {
    Error(Ansi("Datei ist nicht geöffnet!"));
    return std::string();
  }
  while (!AtEof) {
    // Count is the number of unread bytes; each piece has at most 255 of them.
    Count = BufCount - BufPos + 1;
    if (Count < 1) return Line;
    if (Count > 255) Count = 255;
    Piece.assign(Buf + BufPos - 1, static_cast<std::size_t>(Count));
    std::size_t lf = Piece.find('\n');
    // LfPos is 1-based, 0 when the piece has no LF. Example: buffer "ab\r\ncd" at BufPos 1 has LF
    // at index 3, so LfPos 4, BufPos becomes 5 and the piece "ab\r" becomes "ab".
    LfPos = lf == std::string::npos ? 0 : static_cast<int32_t>(lf) + 1;
    if (LfPos > 0) {
      BufPos += LfPos;
      Piece.resize(static_cast<std::size_t>(LfPos - 1));
      if (!Piece.empty() && Piece.back() == '\r') Piece.pop_back();
      append(Piece);
      // Refills at once, so that AtEof is already set when the line just read was the last one.
      if (BufPos > BufCount) FillBuffer();
      return Line;
    }
    // The CR of a CR LF split between two pieces.
    if (Piece.back() == '\r') Piece.pop_back();
    append(Piece);
    BufPos += Count;
    if (BufPos > BufCount) FillBuffer();
  }
  return Line;
}

std::string TTxtRFile::ReadLn() {
  return ReadLine([this](const std::string& piece) {
    // Line grows only up to kShortMax; the rest of a longer line is still read and dropped.
    if (Line.size() < kShortMax) Line += piece.substr(0, kShortMax - Line.size());
  });
}

std::string TTxtRFile::ReadLongLn() {
  std::string longLine;
  const std::size_t limit = kLongLineMax;
  // Collects into its own string, so Line stays empty for ReadLongLn callers; the result of
  // ReadLine is not used.
  ReadLine([&](const std::string& piece) {
    if (longLine.size() < limit) longLine += piece.substr(0, limit - longLine.size());
  });
  return longLine;
}

// --- writers -----------------------------------------------------------------
void TTxtOFile::WriteLn(const std::string& text) {
  if (Failed || AtEof) return;
  if (!Opened) {
    Error(Ansi("Datei ist nicht geöffnet!"));
    return;
  }
  // Text and line end go out in one WriteBlock, so a line is never split over two platform writes.
  std::string buf = ShortText(text);
  buf += "\r\n";
  Count = static_cast<int32_t>(buf.size());
  Written = WriteBlock(buf.data(), Count);
}

void TTxtWFile::Open(const std::string& name, int share) {
  Name = name;
  Mode = static_cast<int16_t>(share + platform::kAccessWrite);
  // OpenFile opens only an existing file, so the empty file must be made first; this also drops
  // any old content.
  CreateEmptyFile(Name);
  OpenFile();
}


void TRndFile::Open(const std::string& name, int share) {
  Name = name;
  Mode = static_cast<int16_t>(share + platform::kAccessReadWrite);
  // Created only when missing, so the records of an existing file are kept.
  if (!platform::FileExists(Name)) CreateEmptyFile(Name);
  OpenFile();
}

int32_t TRndFile::Read(void* buffer, int32_t count) {
  if (Failed) return 0;
  if (!Opened) {
    Error(Ansi("Datei ist nicht geöffnet!"));
    return 0;
  }
  Count = ReadBlock(buffer, count);
  return Count;
}

// --- names -------------------------------------------------------------------
std::string ChangeExt(const std::string& name, const std::string& ext) {
  std::size_t dot = name.rfind('.');
  std::string result = name;
  // A dot in a directory name is ignored: "/x.y/f" with "txt" gives "/x.y/f.txt", not "/x.txt".
  if (dot != std::string::npos && dot >= NameStart(name)) result = name.substr(0, dot);
  if (!ext.empty()) result += "." + Cut(ext, 20);
  return result;
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty() || IsAbsolute(name)) return name;
  if (IsSep(dir.back())) return dir + name;
  // Adds a separator only when dir does not already end in one.
  return dir + kPathSep + name;
}

bool DirOK(const std::string& dir) { return dir.empty() || platform::DirExists(dir); }

std::string ValidDir(const std::string& path) {
  std::string dir = path;
  while (!dir.empty() && IsSep(dir.back())) dir.pop_back();
  if (dir.empty() && !path.empty()) {
    dir = std::string(1, kPathSep);  // the root keeps its separator
  } else if (!dir.empty() && dir.back() == ':' && platform::kCaseInsensitiveNames) {
    // A bare drive "C:" gets a separator, so its root is tested and not the drive's current
    // directory.
    dir += kPathSep;
  }
  return !dir.empty() && platform::DirExists(dir) ? dir : std::string();
}

std::string ExtractDir(const std::string& path) {
  std::size_t start = NameStart(path);
  if (start == 0) return std::string();
  std::string dir = path.substr(0, start);
  while (dir.size() > 1 && IsSep(dir.back())) dir.pop_back();
  // A path directly under the root, such as "/b", gives "/".
  if (dir.size() == 1 && IsSep(dir[0])) return dir;
  // A drive root keeps its separator ("C:\"); "D:" alone is the drive's current directory.
  if (platform::kCaseInsensitiveNames && dir.size() == 2 && dir[1] == ':' && start > 2) return dir + kPathSep;
  if (!dir.empty() && IsSep(dir.back())) dir.pop_back();
  return dir;
}

std::string ExtractName(const std::string& path) { return path.substr(NameStart(path)); }

std::string PathCase(const std::string& path) {
  if constexpr (platform::kCaseInsensitiveNames) return LowerText(path);
  return path;
}

bool SamePath(const std::string& a, const std::string& b) { return PathCase(a) == PathCase(b); }

bool FileExists(const std::string& name) { return !name.empty() && platform::FileExists(name); }

bool DirExists(const std::string& name) { return platform::DirExists(name); }

bool CreateEmptyFile(const std::string& name) {
  platform::FileHandle h = platform::kNoFile;
  if (platform::FileCreate(name, h) != 0) return false;
  return platform::FileClose(h) == 0;
}

bool RemoveFile(const std::string& name) { return platform::FileDelete(name); }

bool CanCreateFile(const std::string& name) {
  // An existing file counts as creatable; otherwise an exclusive create is tried and the new file
  // is deleted again.
  if (platform::FileExists(name)) return true;
  platform::FileHandle h = platform::kNoFile;
  if (platform::FileCreateNew(name, h) != 0) return false;
  platform::FileClose(h);
  platform::FileDelete(name);
  return true;
}

int32_t FileAgeOrZero(const std::string& name) {
  platform::LocalTime t;
  // Seven bits hold year - 1980, so only the years 1980 to 2107 fit; any other year, like a time
  // that cannot be read, gives 0.
  if (!platform::FileModified(name, t) || t.year < 1980 || t.year > 2107) return 0;
  uint32_t packed = static_cast<uint32_t>(t.year - 1980) << 25 | static_cast<uint32_t>(t.month) << 21 |
                    static_cast<uint32_t>(t.day) << 16 | static_cast<uint32_t>(t.hour) << 11 |
                    static_cast<uint32_t>(t.minute) << 5 | static_cast<uint32_t>(t.second / 2);
  return static_cast<int32_t>(packed);
}

platform::LocalTime FileAgeToTime(int32_t age) {
  uint32_t a = static_cast<uint32_t>(age);
  platform::LocalTime t;
  t.year = static_cast<int>(a >> 25) + 1980;
  t.month = static_cast<int>((a >> 21) & 15);
  t.day = static_cast<int>((a >> 16) & 31);
  t.hour = static_cast<int>((a >> 11) & 31);
  t.minute = static_cast<int>((a >> 5) & 63);
  t.second = static_cast<int>(a & 31) * 2;
  return t;
}

std::string UniqueName() {
  // Seeded once per process from the device, the tick count and the process id, so two processes
  // seldom draw the same letters.
  static std::mt19937 rng(std::random_device{}() ^ platform::TickCount() ^ platform::ProcessId());
  static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  platform::LocalTime now = platform::Now();
  int32_t ms = ((now.hour * 60 + now.minute) * 60 + now.second) * 1000 + now.millisecond;
  std::string name;
  name += static_cast<char>('A' + std::uniform_int_distribution<int>(0, 25)(rng));
  name += kDigits[std::uniform_int_distribution<int>(0, 35)(rng)];
  int32_t divisor = 5153632;  // 22^5
  for (int i = 0; i < 6; ++i) {
    // Six base-22 digits hold up to 22^6 = 113379904, more than the 86399999 milliseconds of a
    // day; each digit is one of "0" to "L".
    name += kDigits[(ms / divisor) % 22];
    divisor /= 22;
  }
  return name;
}

std::string AbbrevPath(const std::string& path, int width) {
  std::size_t start = NameStart(path);
  std::string tail = std::string(1, kPathSep) + path.substr(start);
  std::string rest = path.substr(0, start);
  if (!rest.empty() && IsSep(rest.back())) rest.pop_back();
  // w is at least 28 and leaves room for the name part plus two characters; a path without a
  // separator before its name part is returned unchanged.
  int w = std::max({width, static_cast<int>(tail.size()) + 2, 28});
  auto hasSep = [](const std::string& s) { return std::any_of(s.begin(), s.end(), IsSep); };
  if (static_cast<int>(path.size()) <= w || !hasSep(rest)) return path;
  std::size_t first = 0;
  while (!IsSep(rest[first])) ++first;
  std::string head = rest.substr(0, first + 1);
  rest.erase(0, first + 1);
  bool front = true;
  // Pieces are taken from the front and the back in turn until the next would reach w. Example:
  // "/aa/bb/cc/dd/ee/ff/gg/hh/file.txt" at width 20 gives w = 28 and "/aa/bb/.../gg/hh/file.txt".
  for (;;) {
    std::string piece;
    if (front) {
      std::size_t i = 0;
      while (i < rest.size() && !IsSep(rest[i])) ++i;
      piece = i < rest.size() ? rest.substr(0, i + 1) : rest;
      rest.erase(0, piece.size());
    } else {
      std::size_t i = rest.size();
      while (i > 0 && !IsSep(rest[i - 1])) --i;
      piece = i > 0 ? rest.substr(i - 1) : rest;
      rest.erase(rest.size() - piece.size());
    }
    if (static_cast<int>(head.size() + tail.size() + piece.size()) + 3 >= w) return head + "..." + tail;
    if (front) {
      head += piece;
    } else {
      tail = piece + tail;
    }
    if (rest.empty()) return head + tail;
    front = !front;
  }
}

std::string ReadFirstLine(const std::string& name) {
  platform::FileHandle h = platform::kNoFile;
  if (platform::FileOpen(name, platform::kAccessRead, h) != 0) return std::string();
  char buf[kShortMax];
  std::size_t done = 0;
  // Only the first kShortMax bytes are read; a read that fails leaves done at 0 and gives "".
  platform::FileRead(h, buf, sizeof buf, done);
  platform::FileClose(h);
  std::string text(buf, done);
  // An LF-only file ends its first line at the LF as well.
  std::size_t end = text.find_first_of("\r\n");
  if (end != std::string::npos) text.resize(end);
  return text;
}

void WriteLineFile(const std::string& name, const std::string& text) {
  platform::FileHandle h = platform::kNoFile;
  // Silent: a file that cannot be created is left as it is.
  if (platform::FileCreate(name, h) != 0) return;
  WriteAll(h, ShortText(text) + "\r\n");
  platform::FileClose(h);
}

void DelayMs(int32_t ms) {
  uint32_t start = platform::TickCount();
  for (;;) {
    uint32_t now = platform::TickCount();
    // After a wrap the counter is measured from 0, so only the time since the wrap is counted.
    if (now < start) start = 0;  // the counter wrapped
    if (static_cast<int64_t>(now - start) > ms) return;
    // Sleeps in steps of 1 ms between polls of the tick counter.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

std::string BackupName(const std::string& name) { return MarkedName(name, "_"); }

void MakeBackup(const std::string& name) {
  if (!platform::FileExists(name)) return;
  std::string b = BackupName(name);
  // The old backup goes first, since a link cannot be made onto an existing name.
  platform::FileDelete(b);
  const std::string target = platform::LinkTarget(name);
  // A plain file gets a second link as its backup; when the name resolves elsewhere or the link
  // fails, the resolved file's content is copied.
  if (target != name || !platform::FileLink(name, b)) platform::FileCopy(target, b);
}

bool MayRewrite(const std::string& name) {
  std::uint32_t mode = 0;
  // False also when the permissions cannot be read.
  if (!platform::FileWritable(name) || !platform::FilePermissions(name, mode)) return false;
  // Without any write bit the file is read-only, also for an administrator.
  return (mode & 0222) != 0;
}

// --- locks -------------------------------------------------------------------
std::string LockFileName(const std::string& name) { return MarkedName(name, Ansi("§")); }

std::string LockMessage(const std::string& name) {
  return ShortText("Auf Datei " + name + "\r" + Ansi("kann momentan nicht zugegriffen werden, da sie") + "\r" +
                   Ansi("gerade von einem anderen Benutzer bearbeitet wird!"));
}

bool LockTimeStale(const platform::LocalTime& lock, const platform::LocalTime& now) {
  long dLock = DayNumber(lock.year, lock.month, lock.day);
  long dNow = DayNumber(now.year, now.month, now.day);
  // Example: a lock from 23:00 yesterday seen at 04:00 counts 1680 - 1380 = 300 minutes and is
  // kept; one from 22:00 seen at 04:30 counts 390 and is stale.
  if (dNow - dLock > 1) return true;
  if (dLock > dNow) return false;
  int mNow = now.hour * 60 + now.minute;
  int mLock = lock.hour * 60 + lock.minute;
  if (dNow > dLock) mNow += 1440;
  return mNow - mLock > 360;
}

namespace {

bool LockStale(const std::string& lockName, const platform::LocalTime& now) {
  platform::LocalTime t;
  // An unreadable time becomes the 1980 date of age 0, so such a lock counts as stale.
  if (!platform::FileModified(lockName, t)) t = FileAgeToTime(0);
  return LockTimeStale(t, now);
}

} // namespace

bool IsLocked(const std::string& name) {
  std::string lockName = LockFileName(name);
  if (!platform::FileExists(lockName)) return false;
  platform::LocalTime now = platform::Now();
  // A fresh lock counts as locked; a stale one is locked only while it cannot be removed.
  if (!LockStale(lockName, now)) return true;
  // Staleness is checked again on the moved file, since another process may have renewed it in the
  // meantime.
  return !RemoveLockFileIf(lockName, [&](const std::string& aside) { return LockStale(aside, now); });
}

bool RemoveLockFileIf(const std::string& lockName, const std::function<bool(const std::string&)>& stillToGo) {
  // The set-aside name is taken by creating it, so that two processes clearing
  // the same lock never move it onto one name; the rename then replaces it.
  const std::string aside = CreateUniqueFile(ExtractDir(lockName), ExtractName(lockName) + "~", "");
  if (aside.empty() || !platform::FileRename(lockName, aside)) {
    if (!aside.empty()) {
      platform::FileDelete(aside);
      RecordTempGone(aside);
    }
    // Another process has removed it already; that counts as gone.
    if (!platform::FileExists(lockName)) return true;
    // It cannot be moved: removed in place, if it is still one to go.
    if (!stillToGo(lockName)) return false;
    platform::FileDelete(lockName);
    return !platform::FileExists(lockName);
  }
  if (stillToGo(aside)) {
    platform::FileDelete(aside);
    RecordTempGone(aside);
    return true;
  }
  // Another process put a fresh lock in its place meanwhile: it goes back.
  platform::FileLink(aside, lockName);
  platform::FileDelete(aside);
  RecordTempGone(aside);
  return false;
}

namespace {

// Creates the lock file only if none exists: true when it is ours now, false when
// another process has one; error: the creation failed otherwise.
bool CreateLockFile(const std::string& lockName, bool& error) {
  error = false;
  platform::FileHandle h = platform::kNoFile;
  const int rc = platform::FileCreateNew(lockName, h);
  if (rc != 0) {
    // Only an "exists" result means someone else holds the lock; any other code is an error.
    error = rc != platform::ExistsErrorCode();
    return false;
  }
  WriteAll(h, LockContent());
  platform::FileClose(h);
  RecordLock(lockName);
  return true;
}

} // namespace

bool SetLock(const std::string& name) {
  std::string lockName = LockFileName(name);
  // Renewed only when this process set it and the file is still there; a lock deleted by another
  // process is taken again from the start.
  if (HeldLocks().count(lockName) && platform::FileExists(lockName)) {
    // Renewed in place: deleting and recreating it would leave a moment without a
    // lock file, in which another process could take the lock as well.
    const platform::LocalTime now = platform::Now();
    RecordLockRenewal(lockName, now);
    platform::SetFileModified(lockName, now);
    return true;
  }
  // The lock is written under a name of its own first, its date and size go into
  // this run's record, and only then it gets the lock's name by a link, which
  // fails where a lock exists. So the record names every lock this run may leave,
  // and a later start can tell it from a lock someone else made since.
  bool error = false;
  platform::FileHandle h = platform::kNoFile;
  const std::string aside = CreateUniqueFile(ExtractDir(lockName), ExtractName(lockName) + "~", "", &h);
  if (!aside.empty()) {
    const bool written = WriteAll(h, LockContent());
    platform::FileClose(h);
    if (written) RecordLock(lockName, aside);
    const bool linked = written && platform::FileLink(aside, lockName);
    // Taken is decided before the set-aside file is deleted: the link failed and a lock file
    // stands under the name.
    const bool taken = !linked && platform::FileExists(lockName);
    platform::FileDelete(aside);
    RecordTempGone(aside);
    if (linked) {
      HeldLocks().insert(lockName);
      return true;
    }
    // The record entry made above is withdrawn, since this run left no lock.
    if (written) RecordLockGone(lockName);
    if (taken) return false;
    // A file system without links: the lock is created directly.
  }
  if (CreateLockFile(lockName, error)) {
    HeldLocks().insert(lockName);
    return true;
  }
  return error;  // advisory only: a directory without write access is no lock
}

void ReleaseLock(const std::string& name) {
  if (name.empty()) return;
  std::string lockName = LockFileName(name);
  // Deleting a lock file that is already gone is ignored; the set and the record are updated in
  // any case.
  platform::FileDelete(lockName);
  HeldLocks().erase(lockName);
  RecordLockGone(lockName);
}

} // namespace quintrel
