#include "core/locks.h"

#include <set>

#include "core/cp1252.h"
#include "core/paths.h"
#include "core/run_record.h"
#include "core/text_util.h"

namespace quintrel {
namespace {

// Days since a fixed origin for a civil date; only differences are used.
long DayNumber(int y, int m, int d) {
  y -= m <= 2;
  long era = (y >= 0 ? y : y - 399) / 400;
  long yoe = y - era * 400;
  long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe;
}

// Locks this process has set, so setting one again renews it.
std::set<std::string>& HeldLocks() {
  static std::set<std::string> held;
  return held;
}

const std::string& LockContent() {
  static const std::string content = "Locked\r\n";
  return content;
}

bool WriteAll(platform::FileHandle h, const std::string& data) {
  std::size_t done = 0;
  return platform::FileWrite(h, data.data(), data.size(), done) == 0 && done == data.size();
}

} // namespace

// --- locks -------------------------------------------------------------------
std::string LockFileName(const std::string& name) { return MarkedName(name, Ansi("§")); }

std::string LockMessage(const std::string& name) {
  return ShortText("Auf Datei " + name + "\r" + Ansi("kann momentan nicht zugegriffen werden, da sie") + "\r" +
                   Ansi("gerade von einem anderen Benutzer bearbeitet wird!"));
}

bool LockTimeStale(const platform::LocalTime& lock, const platform::LocalTime& now) {
  long dLock = DayNumber(lock.year, lock.month, lock.day);
  long dNow = DayNumber(now.year, now.month, now.day);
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
  if (!platform::FileModified(lockName, t)) t = FileAgeToTime(0);
  return LockTimeStale(t, now);
}

} // namespace

bool IsLocked(const std::string& name) {
  std::string lockName = LockFileName(name);
  if (!platform::FileExists(lockName)) return false;
  platform::LocalTime now = platform::Now();
  if (!LockStale(lockName, now)) return true;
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
    const bool taken = !linked && platform::FileExists(lockName);
    platform::FileDelete(aside);
    RecordTempGone(aside);
    if (linked) {
      HeldLocks().insert(lockName);
      return true;
    }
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
  platform::FileDelete(lockName);
  HeldLocks().erase(lockName);
  RecordLockGone(lockName);
}

} // namespace quintrel
