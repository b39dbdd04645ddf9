/*
 * Runs the unattended import's passes. A pass takes an exclusive lock file, loads the state store
 * and lists each source whose interval is due. It then sleeps until new or changed files have kept
 * their size and time for their settle time, and hands each settled file to Process. Process
 * hashes the content, skips content already taken or parked, saves a Working record before calling
 * the transfer port, then records the verdict, logs it, archives taken files and sends notices.
 * Log lines collect in pending_ until Flush appends them to the daily log at the end of each pass;
 * Run repeats passes until a stop is asked.
 */
#include "app/watch_pass.h"

#include <algorithm>
#include <cstdio>

#include "app/transfer_journal.h"
#include "core/cp1252.h"
#include "core/file_bytes.h"
#include "core/file_objects.h"
#include "core/paths.h"
#include "core/sha256.h"
#include "core/text_util.h"
#include "platform/platform.h"

namespace quintrel {

namespace {

// Formats a file time as day.month.year hours:minutes:seconds, the text stored as "modified"; the
// same file time always gives the same text, so string equality stands for "unchanged".
std::string TimeText(const platform::LocalTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d", t.day, t.month, t.year, t.hour, t.minute, t.second);
  return buf;
}

// Time of day only, used as the prefix of the log lines.
std::string ClockNow() {
  const platform::LocalTime t = platform::Now();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return buf;
}

// Compares folder paths after dropping trailing separators (a lone separator is kept), ignoring
// case where the platform's names are case-insensitive, so "/data/arch/" and "/data/arch" match;
// the parameters are taken by value because they are trimmed in place.
bool SameFolder(std::string a, std::string b) {
  while (a.size() > 1 && a.back() == platform::kPathSep) a.pop_back();
  while (b.size() > 1 && b.back() == platform::kPathSep) b.pop_back();
  if constexpr (platform::kCaseInsensitiveNames) return LowerText(a) == LowerText(b);
  return a == b;
}

// Lock files and temporary files of the program and of writers that write beside
// the target and rename: never exports.
bool IsForeignWork(const std::string& name) {
  // Decided by the name alone: a name holding that marker byte, starting with a dot, or ending in
  // .tmp or .part is skipped before any pattern is tried.
  return name.find('\xA7') != std::string::npos || name.starts_with(".") || name.ends_with(".tmp") ||
         name.ends_with(".part");
}

// Unsigned subtraction keeps the difference right across a wrap of the tick counter, as long as
// the span is shorter than one full wrap.
std::uint32_t Elapsed(std::uint32_t since) { return platform::TickCount() - since; }

// A source is listed when its interval is over up to this much: the loop's sleep
// steps must not push it to the pass after.
constexpr std::uint32_t kIntervalSlackMs = 500;

} // namespace

// Takes today's date at the moment of the call, so lines flushed after midnight go into the new
// day's file.
std::string DailyLogFile(const std::string& progDir) {
  const platform::LocalTime t = platform::Now();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d.txt", t.year, t.month, t.day);
  return JoinPath(JoinPath(progDir, "protokolle"), buf);
}

// An empty batch writes nothing and counts as success. The file is opened for appending; if that
// fails it is created; if creating fails because the file now exists (another writer made it in
// between), the append open is tried once more. A failed write still closes the handle and returns
// false.
bool AppendDailyLog(const std::string& progDir, const std::vector<std::string>& lines) {
  if (lines.empty()) return true;
  const std::string file = DailyLogFile(progDir);
  const std::string dir = ExtractDir(file);
  if (!platform::DirExists(dir) && !platform::DirCreate(dir)) return false;
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  platform::FileHandle h = platform::kNoFile;
  int rc = platform::FileOpen(file, platform::kAccessAppend | platform::kShareDenyNone, h);
  if (rc != 0) rc = platform::FileCreateNew(file, h);
  if (rc != 0 && rc == platform::ExistsErrorCode())
    rc = platform::FileOpen(file, platform::kAccessAppend | platform::kShareDenyNone, h);
  if (rc != 0) return false;
  std::size_t done = 0;
  const bool ok = platform::FileWrite(h, text.data(), text.size(), done) == 0;
  platform::FileClose(h);
  return ok;
}

// A folder counts as the program's own when it is the log folder, the state folder, the journal
// folder or any source's archive, so files the program writes or moves there are never taken as
// exports.
bool IsOwnFolder(const WatchConfig& config, const std::string& progDir, const std::string& folder) {
  std::vector<std::string> own = {JoinPath(progDir, "protokolle"), JoinPath(progDir, "beobachtung"),
                                  JournalDir(progDir)};
  for (const WatchSource& s : config.sources)
    if (!s.archive.empty()) own.push_back(s.archive);
  return std::any_of(own.begin(), own.end(), [&](const std::string& o) { return SameFolder(o, folder); });
}

Watcher::Watcher(const WatchConfig& config, const std::string& progDir, WatchTransferPort& transfer,
                 WatchNotifyPort* notify, std::function<void(const std::string&)> say)
    : config_(config), progDir_(progDir), transfer_(transfer), notify_(notify), say_(std::move(say)) {}

// Every line goes both to pending_, for the daily log at the next Flush, and straight to say_ when
// one is set.
void Watcher::Log(const std::string& line) {
  pending_.push_back(line);
  if (say_) say_(line);
}

// pending_ is cleared even when the append fails, so the lines of a failing log are dropped rather
// than kept; the failure is only shown through say_.
void Watcher::Flush() {
  if (!AppendDailyLog(progDir_, pending_) && say_)
    say_(Ansi("Protokoll ") + DailyLogFile(progDir_) + Ansi(" kann nicht geschrieben werden!"));
  pending_.clear();
}

// Adds to out each file that could be processed: not a directory, not foreign work, matching at
// least one pattern, readable for size and time, and not already Taken or Parked at this path with
// this size and time. Retry and Working records are listed again.
void Watcher::ListSource(const WatchSource& source, std::vector<Candidate>& out) {
  if (IsOwnFolder(config_, progDir_, source.folder)) {
    Log(ClockNow() + " [" + source.name + "] " + source.folder +
        Ansi(": Verzeichnis des Programms oder Archiv, wird nicht als Export gelesen"));
    return;
  }
  std::vector<platform::DirEntry> entries;
  if (!platform::DirExists(source.folder) || !platform::ListDir(source.folder, entries)) {
    // Told once per outage; the watcher stays up and looks again next pass.
    if (unreachable_.insert(source.name).second)
      Log(ClockNow() + " [" + source.name + "] Verzeichnis " + source.folder +
          Ansi(" nicht erreichbar, wird im nächsten Durchgang wieder versucht"));
    return;
  }
  // erase returns how many were removed, so the recovery line is logged only after an earlier
  // unreachable report.
  if (unreachable_.erase(source.name) > 0)
    Log(ClockNow() + " [" + source.name + "] Verzeichnis " + source.folder + Ansi(" wieder erreichbar"));
  // Sorting by name gives a fixed processing order within a source.
  std::sort(entries.begin(), entries.end(),
            [](const platform::DirEntry& a, const platform::DirEntry& b) { return a.name < b.name; });
  for (const platform::DirEntry& e : entries) {
    if (e.isDir || IsForeignWork(e.name)) continue;
    if (std::none_of(source.patterns.begin(), source.patterns.end(),
                     [&](const std::string& p) { return NameMatches(p, e.name); }))
      continue;
    const std::string path = JoinPath(source.folder, e.name);
    std::int64_t size = 0;
    platform::LocalTime t;
    if (!platform::FileSizeAndModified(path, size, t)) continue;
    const std::string modified = TimeText(t);
    const WatchRecord* r = state_.FindSeen(path, size, modified);
    // This check needs no read of the content; a changed size or time falls through, and the hash
    // in Process decides.
    if (r && (r->outcome == WatchOutcome::Taken || r->outcome == WatchOutcome::Parked)) continue;
    out.push_back({&source, path, size, modified});
  }
}

namespace {

// Held open exclusively for a pass: two watchers on one program directory (a pass by
// hand beside the service) take turns instead of both writing the state store. The
// system lets go of it when a watcher dies.
class PassGuard {
public:
  // Makes sure the state folder and the lock file exist, then tries the exclusive open; whether
  // the pass may run rests on handle_ afterwards. Failures while creating the folder or file are
  // not reported here.
  explicit PassGuard(const std::string& progDir) {
    const std::string dir = JoinPath(progDir, "beobachtung");
    name_ = JoinPath(dir, "durchgang.sperre");
    if (!platform::DirExists(dir)) platform::DirCreate(dir);
    if (!platform::FileExists(name_)) {
      platform::FileHandle created = platform::kNoFile;
      if (platform::FileCreateNew(name_, created) == 0) platform::FileClose(created);
    }
    platform::FileOpen(name_, platform::kAccessReadWrite | platform::kShareExclusive, handle_);
  }
  // Closing the handle when Pass returns ends this watcher's turn.
  ~PassGuard() {
    if (handle_ != platform::kNoFile) platform::FileClose(handle_);
  }
  PassGuard(const PassGuard&) = delete;
  PassGuard& operator=(const PassGuard&) = delete;
  bool Held() const { return handle_ != platform::kNoFile; }
  const std::string& Name() const { return name_; }

private:
  std::string name_;
  platform::FileHandle handle_ = platform::kNoFile;
};

} // namespace

// Returns true when skipped because another pass holds the lock, since nothing failed; false when
// the store cannot be read or a Process call reports a failed save.
bool Watcher::Pass() {
  const PassGuard guard(progDir_);
  if (!guard.Held()) {
    Log(ClockNow() + Ansi(" Ein anderer Durchgang dieses Programmverzeichnisses läuft gerade (") + guard.Name() +
        Ansi("); dieser wird übersprungen"));
    Flush();
    return true;
  }
  if (!state_.Load(progDir_)) {
    Log(ClockNow() + Ansi(" Zustand ") + WatchState::FileOf(progDir_) + Ansi(" kann nicht gelesen werden!"));
    Flush();
    return false;
  }
  // Only failures of this pass keep later files of a source from being processed.
  sourceFailed_.clear();
  std::vector<Candidate> candidates;
  for (const WatchSource& s : config_.sources) {
    // Each source at its own interval; the loop passes at the shortest of them.
    const auto last = lastListed_.find(s.name);
    const std::uint32_t interval = static_cast<std::uint32_t>(s.pollSeconds) * 1000u;
    // With the slack a source due within 500 ms is listed now: pollSeconds 60 gives 60000 ms, and
    // an elapsed 59600 plus 500 is 60100, not below 60000, so it is listed. lastListed_ is set
    // before listing, so an unreachable folder also waits out its interval.
    if (last != lastListed_.end() && Elapsed(last->second) + kIntervalSlackMs < interval) continue;
    lastListed_[s.name] = platform::TickCount();
    ListSource(s, candidates);
  }

  // A file is taken once its size and time stayed the same for the settle time.
  // Files not seen before are waited for here, so one pass (--once) takes them.
  std::uint32_t wait = 0;
  // Example: settle 10 s, one new file and one unchanged for 4 s: the new one asks for 10000 ms,
  // the other for 6000 ms, and the single sleep of 10000 ms covers both.
  for (const Candidate& c : candidates) {
    const auto it = seen_.find(c.path);
    const std::uint32_t settle = static_cast<std::uint32_t>(c.source->settleSeconds) * 1000u;
    if (it == seen_.end() || it->second.size != c.size || it->second.modified != c.modified) {
      seen_[c.path] = {c.size, c.modified, platform::TickCount()};
      wait = std::max(wait, settle);
    } else {
      const std::uint32_t e = Elapsed(it->second.since);
      if (e < settle) wait = std::max(wait, settle - e);
    }
  }
  // One sleep for all candidates; the stop checks of Run wait until the pass is over.
  if (wait > 0) platform::SleepMs(static_cast<int>(wait));

  bool ok = true;
  // Each candidate is checked again after the sleep: a file still changing has its timer restarted
  // and waits for a later pass.
  for (const Candidate& c : candidates) {
    if (sourceFailed_.count(c.source->name)) continue;
    std::int64_t size = 0;
    platform::LocalTime t;
    const auto it = seen_.find(c.path);
    if (!platform::FileSizeAndModified(c.path, size, t)) {
      seen_.erase(c.path);  // gone (renamed or removed) while it settled
      continue;
    }
    const std::uint32_t settle = static_cast<std::uint32_t>(c.source->settleSeconds) * 1000u;
    // it == seen_.end() covers a path with no seen_ entry; the tick comparison catches an
    // unchanged file whose settle time is not yet over.
    if (size != c.size || TimeText(t) != c.modified || it == seen_.end() || Elapsed(it->second.since) < settle) {
      seen_[c.path] = {size, TimeText(t), platform::TickCount()};  // still being written
      continue;
    }
    // One failing file does not stop the others; only the pass result records it.
    if (!Process(c)) ok = false;
  }
  Flush();
  return ok;
}

// Returns true when there was nothing to save or the save worked. A file that cannot be read
// whole, or whose size changed since listing, is left for the next pass with its seen_ entry kept.
bool Watcher::Process(const Candidate& c) {
  std::string bytes;
  if (!ReadFileBytes(c.path, bytes, kShareShared) || static_cast<std::int64_t>(bytes.size()) != c.size) return true;
  seen_.erase(c.path);
  const std::string hash = Sha256Hex(bytes);
  const std::string prefix = ClockNow() + " [" + c.source->name + "] " + c.path;
  WatchRecord* known = state_.FindHash(hash);
  // A Taken or Parked record of this hash decides, whatever path it was seen under, so a copied
  // export is not transferred twice.
  if (known && (known->outcome == WatchOutcome::Taken || known->outcome == WatchOutcome::Parked)) {
    // The same content under another name (renamed, copied) or with a new time
    // (touched): nothing to do. The name is kept beside the first one, so the next
    // pass knows it without reading it.
    if (known->path == c.path) {
      known->size = c.size;
      known->modified = c.modified;
    } else {
      Log(prefix + Ansi(": gleicher Inhalt wie ") + known->path + " (" + OutcomeWord(known->outcome) +
          Ansi("), nicht noch einmal übernommen"));
      WatchRecord alias = *known;
      alias.tries = 0;
      alias.path = c.path;
      alias.size = c.size;
      alias.modified = c.modified;
      alias.source = c.source->name;
      alias.when = JournalTimeNow();
      alias.message = Ansi("gleicher Inhalt wie ") + known->path;
      state_.AddAlias(std::move(alias));
    }
    return state_.Save();
  }

  // Upsert reuses a Retry or Working record of this content, so tries keeps counting across passes
  // and across a killed watcher.
  WatchRecord& r = state_.Upsert(hash);
  r.outcome = WatchOutcome::Working;
  ++r.tries;
  r.size = c.size;
  r.modified = c.modified;
  r.path = c.path;
  r.source = c.source->name;
  r.when = JournalTimeNow();
  // Recorded before the transfer starts: a watcher killed during it runs the file
  // again, and the transfer takes no value twice.
  if (!state_.Save()) {
    Log(prefix + Ansi(": Zustand ") + WatchState::FileOf(progDir_) + Ansi(" kann nicht geschrieben werden!"));
    return false;
  }
  const WatchTransferResult result = transfer_.Transfer(*c.source, c.path);
  // Looked up again after the transfer, so the verdict lands in the record that was saved as
  // Working.
  WatchRecord& done = *state_.FindHash(hash);
  done.when = JournalTimeNow();
  done.message = result.message;
  done.journal = result.journal;
  std::string word;
  bool parked = false;
  switch (result.verdict) {
    case WatchVerdict::Taken:
      done.outcome = WatchOutcome::Taken;
      done.message.clear();
      word = Ansi("übernommen");
      break;
    case WatchVerdict::Park:
      done.outcome = WatchOutcome::Parked;
      parked = true;
      word = Ansi("abgelehnt und zurückgestellt: ") + result.message;
      break;
    case WatchVerdict::Retry:
      // Example: with retryLimit 3 the third Retry verdict finds tries at 3 and parks the file;
      // after the first two it stays Retry.
      if (done.tries >= config_.retryLimit) {
        done.outcome = WatchOutcome::Parked;
        done.message = Ansi("nach ") + std::to_string(done.tries) + Ansi(" Versuchen: ") + result.message;
        parked = true;
        word = Ansi("zurückgestellt ") + done.message;
      } else {
        done.outcome = WatchOutcome::Retry;
        word = Ansi("wird im nächsten Durchgang wiederholt (Versuch ") + std::to_string(done.tries) + Ansi(" von ") +
               std::to_string(config_.retryLimit) + "): " + result.message;
      }
      break;
    case WatchVerdict::SourceError:
      // Not the file's fault: neither counted nor parked; the source waits for the next pass.
      done.outcome = WatchOutcome::Retry;
      // Undoes the increment made before the transfer, so a source outage never moves a file
      // toward the retry limit.
      --done.tries;
      sourceFailed_.insert(c.source->name);
      word = Ansi("nicht übernommen, Quelle wird im nächsten Durchgang wieder versucht: ") + result.message;
      break;
  }
  // Saved before logging, so a failed save is reported after the transfer's own lines.
  const bool saved = state_.Save();
  Log(prefix + ": " + word);
  for (const std::string& l : result.logLines) Log(l);
  if (!saved) Log(prefix + Ansi(": Zustand ") + WatchState::FileOf(progDir_) + Ansi(" kann nicht geschrieben werden!"));
  // Archiving happens only for Taken and only after the save; a failed move is logged, not
  // returned.
  if (result.verdict == WatchVerdict::Taken && !c.source->archive.empty()) Archive(*c.source, c.path);

  // A file can bring two notices: one for out-of-control values and, when it was also parked, one
  // for the parking; the same WatchNotice is reused with outOfControl and lines set anew.
  if (notify_ && (parked || !result.outOfControl.empty())) {
    WatchNotice n;
    n.source = c.source->name;
    n.file = c.path;
    if (!result.outOfControl.empty()) {
      n.outOfControl = true;
      n.lines = result.outOfControl;
      notify_->Notify(n);
    }
    if (parked) {
      n.outOfControl = false;
      n.lines = {Ansi("Export-Datei ") + c.path + Ansi(" zurückgestellt: ") + done.message};
      notify_->Notify(n);
    }
  }
  return saved;
}

// Moves a taken export into the source's archive; when the name exists there, .2, .3 and so on are
// appended, trying up to .9999, before the rename.
void Watcher::Archive(const WatchSource& source, const std::string& path) {
  if (!platform::DirExists(source.archive) && !platform::DirCreate(source.archive)) {
    Log(ClockNow() + " [" + source.name + "] Archiv " + source.archive + Ansi(" kann nicht angelegt werden"));
    return;
  }
  const std::string name = ExtractName(path);
  std::string target = JoinPath(source.archive, name);
  for (int n = 2; platform::FileExists(target) && n < 10000; ++n) target = JoinPath(source.archive, name + "." + std::to_string(n));
  if (platform::FileRename(path, target)) {
    platform::DirSync(source.archive);
    Log(ClockNow() + " [" + source.name + "] " + path + Ansi(" ins Archiv verschoben: ") + target);
  } else {
    Log(ClockNow() + " [" + source.name + "] " + path + Ansi(" kann nicht ins Archiv verschoben werden"));
  }
}

std::string StopFile(const std::string& progDir) { return JoinPath(JoinPath(progDir, "beobachtung"), "beenden"); }

// Waits in 250 ms steps after each pass until the shortest poll interval (at most
// kDefaultPollSeconds) has passed since the pass started, so a pass longer than that is followed
// at once by the next. stopped latches: once a stop is seen, later calls return true without
// looking at the file again.
void Watcher::Run(const std::function<bool()>& stopAsked) {
  int interval = kDefaultPollSeconds;
  for (const WatchSource& s : config_.sources) interval = std::min(interval, s.pollSeconds);
  const std::string stopFile = StopFile(progDir_);
  bool stopped = false;
  auto stop = [&] {
    if (stopped) return true;
    // The callback is asked only while no stop file exists.
    if (!platform::FileExists(stopFile)) return stopped = stopAsked();
    // The stop file is removed so that the next Run is not ended by it at once.
    platform::FileDelete(stopFile);
    Log(ClockNow() + Ansi(" Beobachtung beendet (") + stopFile + ")");
    Flush();
    return stopped = true;
  };
  while (!stop()) {
    const std::uint32_t start = platform::TickCount();
    Pass();
    while (!stop() && Elapsed(start) < static_cast<std::uint32_t>(interval) * 1000u) platform::SleepMs(250);
  }
}

// Builds the status list from its own freshly loaded store, then adds each file of a reachable
// source that no record names by path, reading and hashing it to tell whether its content is
// already known. An unreachable source is listed under pending. Each block title carries its
// count, so three taken records give a title ending "(3):".
std::vector<std::string> WatchStatusLines(const WatchConfig& config, const std::string& progDir) {
  WatchState state;
  std::vector<std::string> lines;
  if (!state.Load(progDir)) return {Ansi("Zustand ") + WatchState::FileOf(progDir) + Ansi(" kann nicht gelesen werden!")};
  std::vector<std::string> taken, pending, parked;
  std::set<std::string> known;
  for (const WatchRecord& r : state.Records()) {
    std::string line = "  " + r.path + "  (" + r.source + ", " + r.when + ")";
    switch (r.outcome) {
      case WatchOutcome::Taken:
        taken.push_back(line + (r.journal.empty() ? "" : ", Journal " + r.journal) +
                        (r.message.empty() ? "" : ": " + r.message));
        break;
      case WatchOutcome::Parked: parked.push_back(line + ": " + r.message); break;
      case WatchOutcome::Retry: pending.push_back(line + ": " + OutcomeWord(r.outcome) + ", " + r.message); break;
      case WatchOutcome::Working: pending.push_back(line + Ansi(": Übernahme unterbrochen, wird wiederholt")); break;
    }
    known.insert(r.path);
  }
  for (const WatchSource& s : config.sources) {
    std::vector<platform::DirEntry> entries;
    if (!platform::DirExists(s.folder) || !platform::ListDir(s.folder, entries)) {
      pending.push_back("  [" + s.name + "] Verzeichnis " + s.folder + Ansi(" nicht erreichbar"));
      continue;
    }
    for (const platform::DirEntry& e : entries) {
      const std::string path = JoinPath(s.folder, e.name);
      // A file whose path is in any record is left out here, whatever its current content.
      if (e.isDir || IsForeignWork(e.name) || known.count(path)) continue;
      if (std::none_of(s.patterns.begin(), s.patterns.end(), [&](const std::string& p) { return NameMatches(p, e.name); }))
        continue;
      std::string bytes;
      const bool same = ReadFileBytes(path, bytes, kShareShared) && state.FindHash(Sha256Hex(bytes));
      pending.push_back("  " + path + "  (" + s.name + ")" +
                        (same ? Ansi(": gleicher Inhalt wie eine schon verarbeitete Datei") : Ansi(": neu, noch nicht verarbeitet")));
    }
  }
  auto block = [&](const std::string& title, const std::vector<std::string>& items) {
    lines.push_back(title + " (" + std::to_string(items.size()) + "):");
    lines.insert(lines.end(), items.begin(), items.end());
  };
  lines.push_back(Ansi("Programmverzeichnis: ") + progDir);
  block(Ansi("Übernommen"), taken);
  block("Ausstehend", pending);
  block(Ansi("Zurückgestellt"), parked);
  return lines;
}

} // namespace quintrel
