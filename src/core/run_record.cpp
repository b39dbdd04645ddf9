#include "core/run_record.h"

#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "core/cp1252.h"
#include "core/locks.h"
#include "core/paths.h"
#include "platform/platform.h"

namespace quintrel {
namespace {

constexpr const char* kRecordExt = ".lauf";
constexpr const char* kHeader = "QUINTREL-LAUF 1";

// This process's record. It is made when the first thing is written into it, so
// a start that never locks or creates anything leaves the program directory as
// it was.
struct OwnRecord {
  std::string dir;   // the record folder; "" without a started record
  std::string path;  // "" until made
  platform::FileHandle handle = platform::kNoFile;
  bool failed = false;  // the folder could not take it: the run goes on without
};

OwnRecord& Own() {
  static OwnRecord own;
  return own;
}

RunNoticeSink& Sink() {
  static RunNoticeSink sink = [](const std::string& text) {
    const std::string line = Utf8(text) + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
  };
  return sink;
}

void Notice(const std::string& text) {
  if (Sink()) Sink()(text);
}

// Letters, digits and "-" of the host name; the record names must stay plain.
std::string SafeHost(const std::string& host) {
  std::string out;
  for (char c : host) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    out += plain ? c : '-';
  }
  return out.empty() ? std::string("rechner") : out;
}

std::string Stamp(const platform::LocalTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d%03d", t.year, t.month, t.day, t.hour, t.minute,
                t.second, t.millisecond);
  return buf;
}

// Date and size of a file as a record keeps them; "" when the file cannot be looked at.
std::string FileStamp(const std::string& path) {
  platform::LocalTime t;
  std::int64_t size = 0;
  if (!platform::FileSizeAndModified(path, size, t)) return std::string();
  return Stamp(t) + " " + std::to_string(size);
}

std::string OwnStem() { return SafeHost(platform::HostName()) + "_" + std::to_string(platform::ProcessId()); }

bool MakeOwnRecord() {
  OwnRecord& own = Own();
  if (own.handle != platform::kNoFile) return true;
  if (own.dir.empty() || own.failed) return false;
  own.failed = true;
  if (!platform::DirCreate(own.dir)) return false;
  const std::string host = platform::HostName();
  const std::uint32_t pid = platform::ProcessId();
  bool madeAgain = false;
  for (int n = 1; n <= 50 && own.path.empty(); ++n) {
    // A record of the same name is one of a dead process that had this id before.
    const std::string path = JoinPath(own.dir, OwnStem() + "_" + std::to_string(n) + kRecordExt);
    const int rc = platform::FileCreateNew(path, own.handle);
    if (rc == 0) {
      own.path = path;
    } else {
      own.handle = platform::kNoFile;
      if (rc == platform::ExistsErrorCode()) continue;
      // Another run's end may just have removed the folder, which it does when empty.
      if (madeAgain || !platform::DirCreate(own.dir)) return false;
      madeAgain = true;
      --n;
    }
  }
  if (own.path.empty()) return false;
  own.failed = false;
  const std::string header = std::string(kHeader) + "\r\nRECHNER " + host + "\r\nPROZESS " + std::to_string(pid) +
                             "\r\nSTART " + std::to_string(platform::ProcessStartTime(pid)) + "\r\n";
  std::size_t done = 0;
  platform::FileWrite(own.handle, header.data(), header.size(), done);
  return true;
}

void Append(const std::string& line) {
  OwnRecord& own = Own();
  if (!MakeOwnRecord()) return;
  const std::string text = line + "\r\n";
  std::size_t done = 0;
  platform::FileWrite(own.handle, text.data(), text.size(), done);
}

bool ReadWhole(const std::string& path, std::string& content) {
  content.clear();
  platform::FileHandle h = platform::kNoFile;
  if (platform::FileOpen(path, platform::kAccessRead | platform::kShareDenyNone, h) != 0) return false;
  char buf[4096];
  for (;;) {
    std::size_t done = 0;
    if (platform::FileRead(h, buf, sizeof buf, done) != 0) {
      platform::FileClose(h);
      return false;
    }
    if (done == 0) break;
    content.append(buf, done);
  }
  platform::FileClose(h);
  return true;
}

struct Record {
  bool header = false;
  std::string host;  // as written, or the safe form taken from the file name
  std::uint32_t pid = 0;
  std::uint64_t start = 0;
  std::set<std::string> temps;
  // Lock file -> the stamps it had while held (a renewal adds one).
  std::map<std::string, std::set<std::string>> locks;
};

// Only complete lines count: a line cut by the end of the process is ignored.
Record ParseRecord(const std::string& content) {
  Record r;
  std::size_t pos = 0;
  bool first = true;
  while (pos < content.size()) {
    const std::size_t lf = content.find('\n', pos);
    if (lf == std::string::npos) break;
    std::string line = content.substr(pos, lf - pos);
    pos = lf + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (first) {
      first = false;
      if (line != kHeader) return r;
      r.header = true;
      continue;
    }
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos) continue;
    const std::string key = line.substr(0, blank);
    const std::string rest = line.substr(blank + 1);
    if (key == "RECHNER") {
      r.host = rest;
    } else if (key == "PROZESS") {
      r.pid = static_cast<std::uint32_t>(std::strtoul(rest.c_str(), nullptr, 10));
    } else if (key == "START") {
      r.start = std::strtoull(rest.c_str(), nullptr, 10);
    } else if (key == "T") {
      r.temps.insert(rest);
    } else if (key == "t") {
      r.temps.erase(rest);
    } else if (key == "L") {
      // "L <date> <size> <lock file>"
      const std::size_t b1 = rest.find(' ');
      const std::size_t b2 = b1 == std::string::npos ? b1 : rest.find(' ', b1 + 1);
      if (b2 != std::string::npos) r.locks[rest.substr(b2 + 1)].insert(rest.substr(0, b2));
    } else if (key == "l") {
      r.locks.erase(rest);
    }
  }
  return r;
}

// Machine and process id from a record's name: <host>_<pid>_<n>.lauf.
bool NameParts(const std::string& name, std::string& host, std::uint32_t& pid) {
  const std::string ext = kRecordExt;
  if (name.size() <= ext.size()) return false;
  const std::string stem = name.substr(0, name.size() - ext.size());
  const std::size_t last = stem.rfind('_');
  if (last == std::string::npos || last == 0) return false;
  const std::size_t mid = stem.rfind('_', last - 1);
  if (mid == std::string::npos) return false;
  const std::string digits = stem.substr(mid + 1, last - mid - 1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  host = stem.substr(0, mid);
  pid = static_cast<std::uint32_t>(std::strtoul(digits.c_str(), nullptr, 10));
  return true;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool Alive(const Record& r) {
  if (!platform::ProcessAlive(r.pid)) return false;
  if (r.start == 0) return true;
  const std::uint64_t now = platform::ProcessStartTime(r.pid);
  // Another process that was given the same id later is not the run.
  return now == 0 || now == r.start;
}

bool SameHost(const Record& r, const std::string& host) {
  return r.header ? r.host == host : r.host == SafeHost(host);
}

std::string RecordDir(const std::string& progDir) { return JoinPath(progDir, kRunRecordDir); }

// A record of this machine: read, and whether its process is gone.
struct ScannedRecord {
  std::string path;
  Record record;
  bool readable = false;
  std::string nameHost;      // machine and process of the file name: the run that
  std::uint32_t namePid = 0; // made it, or the start that is clearing it
};

std::vector<ScannedRecord> ScanRecords(const std::string& dir, const std::string& skip) {
  std::vector<ScannedRecord> out;
  std::vector<platform::DirEntry> entries;
  if (!platform::ListDir(dir, entries)) return out;
  for (const platform::DirEntry& e : entries) {
    if (e.isDir || !EndsWith(e.name, kRecordExt)) continue;
    ScannedRecord s;
    s.path = JoinPath(dir, e.name);
    if (s.path == skip) continue;
    std::string content;
    s.readable = ReadWhole(s.path, content);
    if (s.readable) s.record = ParseRecord(content);
    if (!NameParts(e.name, s.nameHost, s.namePid)) s.namePid = 0;
    if (!s.record.header) {
      s.record = Record();
      s.record.host = s.nameHost;
      s.record.pid = s.namePid;
    }
    out.push_back(std::move(s));
  }
  return out;
}

std::string RunText(const Record& r) {
  return "(Rechner " + r.host + ", Prozess " + std::to_string(r.pid) + ")";
}

// Removes what one dead run left. The record is first taken over (renamed to a
// name of this process), so that of several runs starting at once only one
// clears it; if this run dies meanwhile, the taken-over record is found again.
void ClearDeadRun(const ScannedRecord& dead, const std::string& ownStem, const std::set<std::string>& liveNames) {
  const std::string dir = ExtractDir(dead.path);
  std::string claimed;
  for (int attempt = 0; attempt < 20 && claimed.empty(); ++attempt) {
    const std::string name = JoinPath(dir, ownStem + "_c" + UniqueName() + kRecordExt);
    platform::FileHandle h = platform::kNoFile;
    const int rc = platform::FileCreateNew(name, h);
    if (rc == 0) {
      platform::FileClose(h);
      claimed = name;
    } else if (rc != platform::ExistsErrorCode()) {
      return;
    }
  }
  if (claimed.empty()) return;
  if (!platform::FileRename(dead.path, claimed)) {
    // Another start took it over first.
    platform::FileDelete(claimed);
    return;
  }
  std::string content;
  const Record r = ReadWhole(claimed, content) ? ParseRecord(content) : Record();
  const std::string run = RunText(dead.record);

  for (const auto& [lock, stamps] : r.locks) {
    const auto made = [&](const std::string& file) { return stamps.count(FileStamp(file)) > 0; };
    if (!made(lock)) continue;  // gone, or no longer the lock that run made
    const bool removed = RemoveLockFileIf(lock, made);
    if (removed && !platform::FileExists(lock)) {
      Notice("Sperre " + lock + Ansi(" eines abgebrochenen Laufs ") + run + " aufgehoben.");
    }
  }
  for (const std::string& temp : r.temps) {
    if (liveNames.count(temp) || !platform::FileExists(temp)) continue;
    if (platform::FileDelete(temp)) Notice("Datei " + temp + Ansi(" eines abgebrochenen Laufs ") + run + " entfernt.");
  }
  platform::FileDelete(claimed);
}

void ClearDeadRuns(const std::string& dir, const std::string& ownPath, const std::string& ownStem) {
  const std::string host = platform::HostName();
  const std::vector<ScannedRecord> records = ScanRecords(dir, ownPath);
  // Names live runs (and runs of other machines) have made: never removed, even
  // when a dead run's record names them too.
  std::set<std::string> liveNames;
  std::vector<const ScannedRecord*> dead;
  for (const ScannedRecord& s : records) {
    if (!s.readable) continue;
    // A dead run's record that a live start has taken over is that start's to clear.
    Record byName;
    byName.host = s.nameHost;
    byName.pid = s.namePid;
    const bool takenOver = s.namePid != s.record.pid && s.namePid != 0 && SameHost(byName, host) &&
                           platform::ProcessAlive(s.namePid);
    if (SameHost(s.record, host) && s.record.pid != 0 && !Alive(s.record) && !takenOver) {
      dead.push_back(&s);
      continue;
    }
    liveNames.insert(s.record.temps.begin(), s.record.temps.end());
  }
  for (const ScannedRecord* s : dead) ClearDeadRun(*s, ownStem, liveNames);
}

} // namespace

void StartRunRecord(const std::string& progDir) {
  EndRunRecord();
  if (progDir.empty()) return;
  Own().dir = RecordDir(progDir);
  ClearDeadRuns(Own().dir, std::string(), OwnStem());
}

void EndRunRecord() {
  OwnRecord& own = Own();
  if (own.handle != platform::kNoFile) platform::FileClose(own.handle);
  own.handle = platform::kNoFile;
  if (!own.path.empty()) {
    platform::FileDelete(own.path);
    // The folder goes with the last record, so a run leaves the program directory
    // as it found it.
    platform::DirDelete(own.dir);
  }
  own.path.clear();
  own.dir.clear();
  own.failed = false;
}

std::string RunRecordFile() { return Own().path; }

void RecordTemp(const std::string& path) { Append("T " + path); }

void RecordTempGone(const std::string& path) { Append("t " + path); }

void RecordLock(const std::string& lockName, const std::string& sameFile) {
  if (Own().dir.empty()) return;
  const std::string stamp = FileStamp(sameFile.empty() ? lockName : sameFile);
  if (!stamp.empty()) Append("L " + stamp + " " + lockName);
}

void RecordLockRenewal(const std::string& lockName, const platform::LocalTime& when) {
  if (Own().dir.empty()) return;
  const std::int64_t size = platform::FileSize(lockName);
  if (size >= 0) Append("L " + Stamp(when) + " " + std::to_string(size) + " " + lockName);
}

void RecordLockGone(const std::string& lockName) { Append("l " + lockName); }

bool FindLiveHolder(const std::string& progDir, const std::string& lockName, LockHolder& holder) {
  const std::string host = platform::HostName();
  for (const ScannedRecord& s : ScanRecords(RecordDir(progDir), std::string())) {
    if (!s.record.header || !SameHost(s.record, host) || !s.record.locks.count(lockName)) continue;
    if (!Alive(s.record)) continue;
    holder.host = s.record.host;
    holder.pid = s.record.pid;
    return true;
  }
  return false;
}

RunNoticeSink SetRunNoticeSink(RunNoticeSink sink) {
  RunNoticeSink previous = Sink();
  Sink() = std::move(sink);
  return previous;
}

namespace {

// Takes a name dir/prefix + draw() + suffix no other process uses, recorded as a
// generated file of this run: claim makes the file under the name and gives 0, the
// platform's "exists" code (another name is drawn) or any other failure.
std::string ClaimUniqueName(const std::string& dir, const std::string& prefix, const std::string& suffix,
                            const std::function<std::string()>& draw,
                            const std::function<int(const std::string&)>& claim) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    const std::string path = JoinPath(dir, prefix + draw() + suffix);
    RecordTemp(path);
    const int rc = claim(path);
    if (rc == 0) return path;
    RecordTempGone(path);
    if (rc != platform::ExistsErrorCode()) break;
  }
  return std::string();
}

} // namespace

std::string CreateUniqueFile(const std::string& dir, const std::string& prefix, const std::string& suffix,
                             const std::function<std::string()>& draw, platform::FileHandle* keepOpen) {
  return ClaimUniqueName(dir, prefix, suffix, draw, [keepOpen](const std::string& path) {
    platform::FileHandle h = platform::kNoFile;
    const int rc = platform::FileCreateNew(path, h);
    if (rc != 0) return rc;
    if (keepOpen) {
      *keepOpen = h;
    } else {
      platform::FileClose(h);
    }
    return 0;
  });
}

std::string LinkUniqueName(const std::string& file, const std::string& prefix, const std::string& suffix) {
  const auto link = [&file](const std::string& path) {
    if (platform::FileLink(file, path)) return 0;
    // Where the file system has no links the name stays free: nothing to retry.
    return platform::FileExists(path) ? platform::ExistsErrorCode() : -1;
  };
  return ClaimUniqueName(ExtractDir(file), prefix, suffix, [] { return UniqueName(); }, link);
}

std::string CreateUniqueFile(const std::string& dir, const std::string& prefix, const std::string& suffix,
                             platform::FileHandle* keepOpen) {
  return CreateUniqueFile(dir, prefix, suffix, [] { return UniqueName(); }, keepOpen);
}

} // namespace quintrel
