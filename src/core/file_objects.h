#pragma once
// File objects of the program: readers and writers of text files, the record
// file, and the replacement of a file whole.
// File objects report every failure at once (error dialog at the bottom right),
// then refuse all further work and report the end of data, so callers look at
// Failed and AtEof after a loop instead of checking every call.
#include <cstdint>
#include <memory>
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

} // namespace quintrel
