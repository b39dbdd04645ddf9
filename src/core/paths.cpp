/*
 * Helpers for paths and files built on the platform layer: splitting and joining names, checking
 * and creating files, packing modification times into 32-bit ages, random unique names, shortening
 * a path for display, and files of one line. NameStart is the split point the name functions
 * share. Where platform::kCaseInsensitiveNames holds, both slashes count as separators and a colon
 * ends the directory part.
 */
#include "core/paths.h"

#include <algorithm>
#include <random>

#include "core/text_util.h"

namespace quintrel {
namespace {

std::string Cut(const std::string& s, std::size_t n) { return s.size() > n ? s.substr(0, n) : s; }

bool IsSep(char c) {
  if constexpr (platform::kCaseInsensitiveNames) return c == '\\' || c == '/';
  return c == kPathSep;
}

bool IsAbsolute(const std::string& name) {
  if constexpr (platform::kCaseInsensitiveNames) {
    // A colon anywhere or a leading separator makes a name absolute, and JoinPath then returns it
    // unchanged.
    return name.find(':') != std::string::npos || (!name.empty() && IsSep(name[0]));
  }
  return !name.empty() && name[0] == kPathSep;
}

// Index where the file-name part begins.
std::size_t NameStart(const std::string& path) {
  // The scan runs back from the end. Example: "dir/a.txt" gives 4, and a name without a separator
  // gives 0.
  for (std::size_t i = path.size(); i > 0; --i) {
    if (IsSep(path[i - 1]) || (platform::kCaseInsensitiveNames && path[i - 1] == ':')) return i;
  }
  return 0;
}

bool WriteAll(platform::FileHandle h, const std::string& data) {
  std::size_t done = 0;
  return platform::FileWrite(h, data.data(), data.size(), done) == 0 && done == data.size();
}

} // namespace

std::string MarkedName(const std::string& name, const std::string& mark) {
  // Only a dot in the file-name part counts. The mark goes after that dot and the extension keeps
  // only its first two characters; "A.TXT" with mark "x" gives "A.xTX".
  std::size_t dot = name.find('.', NameStart(name));
  if (dot == std::string::npos) return name + "." + mark;
  return name.substr(0, dot + 1) + mark + name.substr(dot + 1, 2);
}

// --- names -------------------------------------------------------------------
std::string ChangeExt(const std::string& name, const std::string& ext) {
  // The last dot is an extension only if it lies in the file-name part. An empty ext removes the
  // extension, and a longer one is cut to 20 characters.
  std::size_t dot = name.rfind('.');
  std::string result = name;
  if (dot != std::string::npos && dot >= NameStart(name)) result = name.substr(0, dot);
  if (!ext.empty()) result += "." + Cut(ext, 20);
  return result;
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  // A separator is added only when dir does not already end in one.
  if (dir.empty() || IsAbsolute(name)) return name;
  if (IsSep(dir.back())) return dir + name;
  return dir + kPathSep + name;
}

bool DirOK(const std::string& dir) { return dir.empty() || platform::DirExists(dir); }

std::string ValidDir(const std::string& path) {
  std::string dir = path;
  while (!dir.empty() && IsSep(dir.back())) dir.pop_back();
  // A path made only of separators becomes the root alone, and a bare drive "C:" gets a separator.
  // The result is empty when the directory does not exist.
  if (dir.empty() && !path.empty()) {
    dir = std::string(1, kPathSep);  // the root keeps its separator
  } else if (!dir.empty() && dir.back() == ':' && platform::kCaseInsensitiveNames) {
    dir += kPathSep;
  }
  return !dir.empty() && platform::DirExists(dir) ? dir : std::string();
}

std::string ExtractDir(const std::string& path) {
  std::size_t start = NameStart(path);
  if (start == 0) return std::string();
  std::string dir = path.substr(0, start);
  while (dir.size() > 1 && IsSep(dir.back())) dir.pop_back();
  // Trailing separators are dropped, but a lone root separator stays. Example: "/a/b" gives "/a"
  // and "/b" gives "/".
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

// This creates the file with FileCreateNew and deletes it at once. An existing file counts as
// creatable without being touched.
bool CanCreateFile(const std::string& name) {
  if (platform::FileExists(name)) return true;
  platform::FileHandle h = platform::kNoFile;
  if (platform::FileCreateNew(name, h) != 0) return false;
  platform::FileClose(h);
  platform::FileDelete(name);
  return true;
}

int32_t FileAgeOrZero(const std::string& name) {
  platform::LocalTime t;
  // The time is packed in the DOS date-time layout: years 1980 to 2107 in the top 7 bits, then
  // month, day, hour, minute and seconds halved. An unreadable or out-of-range time gives 0, and
  // 1980-01-01 00:00:00 packs to 0x00210000.
  if (!platform::FileModified(name, t) || t.year < 1980 || t.year > 2107) return 0;
  uint32_t packed = static_cast<uint32_t>(t.year - 1980) << 25 | static_cast<uint32_t>(t.month) << 21 |
                    static_cast<uint32_t>(t.day) << 16 | static_cast<uint32_t>(t.hour) << 11 |
                    static_cast<uint32_t>(t.minute) << 5 | static_cast<uint32_t>(t.second / 2);
  return static_cast<int32_t>(packed);
}

platform::LocalTime FileAgeToTime(int32_t age) {
  // This unpacks the same fields. Odd seconds are lost, and an age of 0 gives year 1980 with month
  // and day 0.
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
  static std::mt19937 rng(std::random_device{}() ^ platform::TickCount() ^ platform::ProcessId());
  static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  platform::LocalTime now = platform::Now();
  int32_t ms = ((now.hour * 60 + now.minute) * 60 + now.second) * 1000 + now.millisecond;
  std::string name;
  name += static_cast<char>('A' + std::uniform_int_distribution<int>(0, 25)(rng));
  name += kDigits[std::uniform_int_distribution<int>(0, 35)(rng)];
  // Six base-22 digits cover 22^6 = 113379904 values, more than the 86400000 milliseconds of a
  // day, so the time of day is encoded exactly after the two random characters.
  int32_t divisor = 5153632;  // 22^5
  for (int i = 0; i < 6; ++i) {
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
  // The width is at least 28 and at least the file name plus two. A path that fits, or one with no
  // separator before its name, is returned whole.
  int w = std::max({width, static_cast<int>(tail.size()) + 2, 28});
  auto hasSep = [](const std::string& s) { return std::any_of(s.begin(), s.end(), IsSep); };
  if (static_cast<int>(path.size()) <= w || !hasSep(rest)) return path;
  std::size_t first = 0;
  while (!IsSep(rest[first])) ++first;
  std::string head = rest.substr(0, first + 1);
  rest.erase(0, first + 1);
  bool front = true;
  // Pieces of the directory are taken alternately from the front and the back. When the next piece
  // would bring head, tail and the three dots up to the width, the rest becomes "...".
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
  // Only the first kShortMax bytes are read, so a longer first line is cut at that point.
  char buf[kShortMax];
  std::size_t done = 0;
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
  if (platform::FileCreate(name, h) != 0) return;
  // The text is cut by ShortText and ends in CR LF. If the file cannot be created, nothing is
  // written and no error is reported.
  WriteAll(h, ShortText(text) + "\r\n");
  platform::FileClose(h);
}

} // namespace quintrel
