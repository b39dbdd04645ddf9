#pragma once
// What a run has made that must not outlive it: the lock files it holds and the
// files it has created under generated names (the hand-over file, the temporary
// files beside charts and filters while they are rewritten, lock files set
// aside). Each process writes them into a record of its own beside the program
// (folder "laeufe", one file per process, named by machine and process id), and
// deletes the record at a clean end. The next start of the same installation on
// the same machine removes what runs whose process is gone left behind: a lock
// only when its file still has the date and size this run recorded (lock files
// keep the fixed content, name and date other instances and the chart product
// read), a generated file only when no live run names it. Records of other
// machines and of live processes are never touched.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/platform.h"

namespace quintrel {

// Opens this process's record in the program directory (a record this process
// opened before is ended first), then clears what dead runs of this installation
// on this machine left; every removal is reported through the notice sink.
// Silent when the folder cannot be written: the run goes on without a record.
void StartRunRecord(const std::string& progDir);
// Deletes this process's record (the clean end of a run).
void EndRunRecord();
// The record file of this process, "" when none is open.
std::string RunRecordFile();

// Before a file is created under a generated name, and once it is gone or the
// name turned out to be taken. Nothing happens without an open record.
void RecordTemp(const std::string& path);
void RecordTempGone(const std::string& path);
// A lock file this process has just made or renewed: its date and size are
// taken now, from sameFile when given (a second name of the same file). Its release.
void RecordLock(const std::string& lockName, const std::string& sameFile = std::string());
void RecordLockGone(const std::string& lockName);
// A lock this process holds is about to get the date when (written before the
// date is set, so that a run killed in between is still recognised).
void RecordLockRenewal(const std::string& lockName, const platform::LocalTime& when);

// A live run of the installation in progDir on this machine that holds lockName.
struct LockHolder {
  std::string host;
  std::uint32_t pid = 0;
};
bool FindLiveHolder(const std::string& progDir, const std::string& lockName, LockHolder& holder);

// Where the start-up's notices about removed leftovers go (Windows-1252 text, one
// line each); by default standard error. Returns the previous sink.
using RunNoticeSink = std::function<void(const std::string&)>;
RunNoticeSink SetRunNoticeSink(RunNoticeSink sink);

// Creates an empty file dir/prefix + draw() + suffix under a name no other
// process uses: the file is created only where no file of that name exists, and
// another name is drawn when it does. Recorded as a generated file of this run.
// The path, or "" when no file could be created. With keepOpen the file stays
// open for writing and its handle goes there.
std::string CreateUniqueFile(const std::string& dir, const std::string& prefix, const std::string& suffix,
                             const std::function<std::string()>& draw,
                             platform::FileHandle* keepOpen = nullptr);
std::string CreateUniqueFile(const std::string& dir, const std::string& prefix, const std::string& suffix,
                             platform::FileHandle* keepOpen = nullptr);
// The same for a second name of an existing file, in its folder: the path, or ""
// where the file system has no links.
std::string LinkUniqueName(const std::string& file, const std::string& prefix, const std::string& suffix);

// Name of the folder of the records beside the program.
inline constexpr const char* kRunRecordDir = "laeufe";

} // namespace quintrel
