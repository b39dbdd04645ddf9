#pragma once
// File objects of the program, the file-name helpers and the lock protocol.
// File objects report every failure at once (error dialog at the bottom right),
// then refuse all further work and report the end of data, so callers look at
// Failed and AtEof after a loop instead of checking every call.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace quintrel {

inline constexpr int kShareShared = 0;
inline constexpr int kShareExclusive = 16;

// Longest line ReadLongLn delivers.
inline constexpr int kLongLineMax = 8000;
// End-of-file mark of old DOS text files (Ctrl-Z).
inline constexpr char kCtrlZ = 26;

class TGFile {
public:
  TGFile() = default;
  // Unlike the original objects, freeing closes a still open file (silently) and
  // throws away an uncommitted replacement; callers still call Close themselves.
  ~TGFile();
  TGFile(const TGFile&) = delete;
  TGFile& operator=(const TGFile&) = delete;

  std::string Name;       // path passed to Open (Windows-1252)
  int16_t Mode = 0;       // access (0 read, 1 write, 2 both) + share flag (0 or 16)
  int32_t IOErr = 0;      // result code of the last platform call, 0 = success
  int32_t Opened = 0;     // 1 while the file is open
  bool AtEof = false;     // end of data; also set by every reported error
  bool Failed = false;    // an error was reported; no further work

  // Shows Name + ": " + message (cut to 80) at dialog position 4 with the warning
  // beep, then sets Failed and AtEof and closes the file.
  void Error(const std::string& message);
  // Opens the existing file Name with Mode; "Datei kann nicht geöffnet werden!".
  void OpenFile();
  // Raw transfer; 0 unless open and count >= 1; "Lesefehler!" / "Schreibfehler!".
  int32_t ReadBlock(void* buffer, int32_t count);
  int32_t WriteBlock(const void* buffer, int32_t count);
  // Everything from the position to the end, into a buffer of the file's size (a
  // file that grows meanwhile is read on in blocks); empty after a reported error.
  std::string ReadToEnd();
  // Closes if open; "Fehler beim Schließen der Datei!" on failure.
  void Close();

protected:
  platform::FileHandle handle_ = platform::kNoFile;
  // Replacement in progress (TTxtWFile::OpenReplace): the temporary file that
  // closing without commit removes, and the old file held with the share flag.
  std::string pendingTemp_;
  platform::FileHandle heldTarget_ = platform::kNoFile;
  // Size and time of the old file when it was taken hold of ("" when there was
  // none): it is let go before the rename, and a change after that refuses the rename.
  std::string heldStamp_;
  void DropReplacement();
  void ReleaseTarget();
  // The error dialog and the failed state, without closing.
  void Report(const std::string& message);
  // Closes the handle only (no replacement clean-up); false after a reported failure.
  bool CloseHandle();
};

// Text reader: lines of up to 255 characters (ReadLongLn: up to 8000). A line
// ends in LF or CR LF; the last line is delivered also without a line end; a
// Ctrl-Z that is the last byte of the file is dropped.
class TTxtRFile : public TGFile {
public:
  // share: kShareShared or kShareExclusive.
  void Open(const std::string& name, int share);
  std::string ReadLn();      // "" once Failed or AtEof
  std::string ReadLongLn();  // at most kLongLineMax characters; the rest of the line is skipped

  int32_t Count = 0;
  int32_t LfPos = 0;
  int32_t BufCount = 0;
  int32_t BufPos = 1;  // 1-based
  std::string Line;
  std::string Piece;
  char Buf[1024] = {};

private:
  void FillBuffer();
  template <class Append> std::string ReadLine(Append append);
  bool heldByte_ = false;  // a Ctrl-Z read ahead that turned out not to be last
  char held_ = 0;
};

// Text writer base: WriteLn writes the text (up to 255 characters) + CR LF in
// one platform write.
class TTxtOFile : public TGFile {
public:
  void WriteLn(const std::string& text);

  int32_t Count = 0;
  int32_t Written = 0;
};

class SyncAhead;
class HelperThread;
class DirSyncGroup;

// Creates or overwrites a file.
//
// Open: the file is emptied at once and written line by line, as before.
//
// OpenReplace + Commit: for files that are rewritten whole (section files, the
// filter file). The lines go to a temporary file in the same directory; Commit
// syncs it, keeps the old file as its backup (MakeBackup's name) and puts the new
// file in its place with one rename. At every moment the path holds either the
// complete old or the complete new content. The share flag is applied to the
// existing file while the lines are written, so a file another process holds
// exclusively is refused with "Datei kann nicht geöffnet werden!"; Commit lets it
// go before the rename (Windows replaces no open file) and refuses with "Datei
// kann nicht ersetzt werden!" when its size or time changed. Close (or destruction)
// without a successful Commit removes the temporary file and leaves the old one.
class TTxtWFile : public TTxtOFile {
public:
  TTxtWFile();
  ~TTxtWFile();
  void Open(const std::string& name, int share);
  // Makes the temporary file of a replacement of name now, for the OpenReplace of
  // the same name to take on: its creation then does not run beside other work on
  // the disk (a sync under way), which slowed both. A creation that fails is
  // reported by that OpenReplace, as if it had failed there.
  void PrepareReplace(const std::string& name);
  void OpenReplace(const std::string& name, int share);
  // Only after OpenReplace. backup: keep the old content under the backup name.
  // Returns false (after a message) when anything failed; the old file is then
  // untouched and the temporary file removed. Closes the object in any case.
  // What must be on the disk before the replacement (a journal record) is the
  // caller's to wait for. dirs: where the directory's sync after the rename goes;
  // none: it is synced at once.
  bool Commit(bool backup = true, DirSyncGroup* dirs = nullptr);
  // After the last write of a replacement: its sync starts now on the helper, and
  // Commit waits for it instead of syncing. Files replaced together are then synced
  // side by side, which the disk does in about the time of one.
  void StartSync(HelperThread& on);
  // As TGFile::Close, after a sync started ahead has ended.
  void Close();

  // The temporary file while a replacement is in progress, else "".
  const std::string& TempName() const { return pendingTemp_; }

private:
  std::string preparedFor_;  // the file PrepareReplace was for, "" when none
  bool prepareFailed_ = false;
  // Started by StartSync; waited for before the file is closed.
  std::unique_ptr<SyncAhead> synced_;
  // Waits for it: its result, none when no sync was started ahead.
  std::optional<int> EndSyncAhead();
};

// The directory syncs of a run that replaces many files. A directory named is
// synced on the group's helper; named again while that sync waits, it is covered
// by it, named again after the sync began, it is synced once more. Before a chart
// is put in its place the helper's syncs are awaited (AwaitAhead), so what that
// replacement counts on (a history folder's new generation, a journal folder) is
// on the disk first. A chart's own directory, changed by its rename, is synced at
// the group's end (SyncAtEnd): a power cut before that leaves the old chart whole.
// Owned by the run and passed to what replaces its files.
class DirSyncGroup {
public:
  DirSyncGroup();
  ~DirSyncGroup();
  DirSyncGroup(const DirSyncGroup&) = delete;
  DirSyncGroup& operator=(const DirSyncGroup&) = delete;

  void Sync(const std::string& dir);
  void SyncAtEnd(const std::string& dir);
  // Waits for the syncs Sync started.
  void AwaitAhead();
  // Every directory named is synced when this returns.
  void Finish();

private:
  std::vector<std::string> dirs_;    // synced at the end
  std::vector<std::string> queued_;  // posted to the helper, not begun yet
  std::mutex queuedLock_;
  std::unique_ptr<HelperThread> helper_;
};

// Syncs the directory now, or through group when one is given.
void SyncDirectory(const std::string& dir, DirSyncGroup* group = nullptr);

// Replaces a file whole by the given lines (each written with CR LF) as
// TTxtWFile::OpenReplace/Commit do. Messages as there; false on any failure.
bool ReplaceFileWhole(const std::string& name, const std::vector<std::string>& lines,
                      int share = kShareShared, bool backup = true);

// Record file: read and write; created when missing.
class TRndFile : public TGFile {
public:
  void Open(const std::string& name, int share);
  int32_t Read(void* buffer, int32_t count);

  int32_t Count = 0;
};

// --- file-name and file helpers ----------------------------------------------
// Separator of this platform ("/" here) and case rules: names are compared and
// lower-cased only where the platform ignores case.
inline constexpr char kPathSep = platform::kPathSep;

// Cuts the name before its last "." of the file-name part and appends "." + ext
// unless ext is empty (ext: up to 20 characters, without the point).
std::string ChangeExt(const std::string& name, const std::string& ext);
// dir + separator (if needed) + name, unless dir is empty or name is absolute.
std::string JoinPath(const std::string& dir, const std::string& name);
bool DirOK(const std::string& dir);  // empty or existing
// The directory without trailing separators (the root keeps its one) if it
// exists, else "".
std::string ValidDir(const std::string& path);
// Directory part without trailing separator ("" when none; a root, also a drive
// root such as C:\, keeps its one) and name part.
std::string ExtractDir(const std::string& path);
std::string ExtractName(const std::string& path);
// Lower case only on case-insensitive platforms; unchanged here.
std::string PathCase(const std::string& path);
// Equal paths by the platform's rules.
bool SamePath(const std::string& a, const std::string& b);

bool FileExists(const std::string& name);
bool DirExists(const std::string& name);
bool CreateEmptyFile(const std::string& name);
bool RemoveFile(const std::string& name);
bool CanCreateFile(const std::string& name);
// Last-modification time packed as a DOS date-time (bits: year-1980 <<25,
// month <<21, day <<16, hour <<11, minute <<5, second/2), 0 when unreadable.
int32_t FileAgeOrZero(const std::string& name);
// Unpacks FileAgeOrZero's value.
platform::LocalTime FileAgeToTime(int32_t age);
// 8 characters: a random letter, a random digit or letter, then the
// milliseconds since midnight as six base-22 digits.
std::string UniqueName();
// Shortens a path for print-outs by putting "..." for middle directories.
std::string AbbrevPath(const std::string& path, int width);
// First line of a small file ("" if it cannot be opened).
std::string ReadFirstLine(const std::string& name);
// Replaces the file by one line (text + CR LF); silent.
void WriteLineFile(const std::string& name, const std::string& text);

// Busy-waits until more than ms milliseconds of the tick counter have passed.
void DelayMs(int32_t ms);
// The backup name: at the first "." of the file-name part, "_" and the next two
// characters ("karte.mwk" -> "karte._mw"); no "." -> name + "._".
std::string BackupName(const std::string& name);
// If the file exists: deletes an old backup and gives the backup name the file's
// content (a second link, or a copy; behind a symbolic link always a copy of
// the file it points to). The file itself stays in place until the
// rewrite that follows replaces it, so a failed rewrite never leaves the path
// empty. Failures are ignored. TTxtWFile::Commit and TSList::SaveToFile make the
// backup themselves; calling this before them does no harm.
void MakeBackup(const std::string& name);
// The existing file may be rewritten: this process may write it and it is not
// read-only (it has a write permission bit).
bool MayRewrite(const std::string& name);

// --- lock protocol -----------------------------------------------------------
// Lock file beside the data file: at the first "." of the file-name part, "§"
// and the next two characters ("KARTE.MWK" -> "KARTE.§MW"; "FILTER" -> "FILTER.§").
std::string LockFileName(const std::string& name);
// "Auf Datei <name>" CR "kann momentan nicht zugegriffen werden, da sie" CR
// "gerade von einem anderen Benutzer bearbeitet wird!", cut to 255.
std::string LockMessage(const std::string& name);
// Locked when the lock file exists and is not stale (at most six hours old, or
// dated on a later day than today). A stale lock file is deleted.
bool IsLocked(const std::string& name);
// The staleness rule on its own: a lock from before yesterday, or more than 360
// minutes older than now (seconds ignored), is stale; one dated on a later day
// than today is not.
bool LockTimeStale(const platform::LocalTime& lock, const platform::LocalTime& now);
// Creates the lock file ("Locked" CR LF) only if none exists. False when another
// process created one since IsLocked: the caller treats that as a locked file.
// A lock this process holds already is renewed: its time is set to now (true). Other failures (e.g. a
// read-only directory) are silent and answer true, as the lock is advisory.
// Locks set and released are written into the run's record (run_record.h).
bool SetLock(const std::string& name);
// Deletes the lock file; an empty name or a missing lock file is no error.
void ReleaseLock(const std::string& name);
// Removes a lock file safely against other processes: it is first moved to a
// name of this process's own and removed only when stillToGo(that name) agrees;
// a lock that someone put in its place meanwhile is seen and put back. True when
// the lock file is gone.
bool RemoveLockFileIf(const std::string& lockName, const std::function<bool(const std::string&)>& stillToGo);

} // namespace quintrel
