// Replacing a file whole: the temporary file beside it, the replacement's commit,
// and the directory syncs after it.
#include "core/dir_sync_group.h"
#include "core/file_objects.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <optional>

#include "core/cp1252.h"
#include "core/file_backup.h"
#include "core/helper_thread.h"
#include "core/paths.h"
#include "core/run_record.h"
#include "core/sync_ahead.h"

namespace quintrel {
namespace {

// Size and modification time of a file, "" when it is missing: what tells that
// someone wrote it.
std::string FileStamp(const std::string& name) {
  platform::LocalTime t;
  std::int64_t size = 0;
  if (!platform::FileSizeAndModified(name, size, t)) return std::string();
  char buf[64];
  std::snprintf(buf, sizeof buf, "%lld %04d%02d%02d%02d%02d%02d.%03d", static_cast<long long>(size), t.year,
                t.month, t.day, t.hour, t.minute, t.second, t.millisecond);
  return buf;
}

// The temporary file of a replacement of target, beside it and open in file; ""
// (and no file) when it cannot be made. Named and noted in the run's record as every temporary
// file is, so a killed run's leftover is cleared by the next start.
std::string MakeReplacement(const std::string& target, platform::FileHandle& file) {
  const std::string name = CreateUniqueFile(ExtractDir(target), "~" + ExtractName(target) + ".", ".tmp", &file);
  if (name.empty()) file = platform::kNoFile;
  return name;
}

} // namespace

TTxtWFile::TTxtWFile() = default;

TTxtWFile::~TTxtWFile() { EndSyncAhead(); }

std::optional<int> TTxtWFile::EndSyncAhead() {
  if (!synced_) return std::nullopt;
  const int result = synced_->Wait();
  synced_.reset();
  return result;
}

void TTxtWFile::Close() {
  EndSyncAhead();
  TGFile::Close();
}

void TTxtWFile::StartSync(HelperThread& on) {
  if (Failed || !Opened || pendingTemp_.empty()) return;
  if (!synced_) synced_ = std::make_unique<SyncAhead>();
  synced_->Start(handle_, on);
}

void TTxtWFile::PrepareReplace(const std::string& name) {
  Close();
  Name = name;
  const std::string target = platform::LinkTarget(Name);
  pendingTemp_ = MakeReplacement(target, handle_);
  preparedFor_ = target;
  prepareFailed_ = pendingTemp_.empty();
  if (!prepareFailed_) Opened = 1;
}

void TTxtWFile::OpenReplace(const std::string& name, int share) {
  // A file reached through a symbolic link is rewritten where the link points,
  // so the link stays a link.
  const std::string target = platform::LinkTarget(name);
  // What was made ahead counts only for the same file: the temporary file, or the
  // failure to make it.
  const bool prepared = name == Name && target == preparedFor_ &&
                        (prepareFailed_ ? pendingTemp_.empty() : Opened != 0 && !pendingTemp_.empty());
  preparedFor_.clear();
  if (!prepared) Close();
  Name = name;
  Mode = static_cast<int16_t>(share + platform::kAccessWrite);
  Failed = false;
  AtEof = false;
  IOErr = 0;
  // Hold the old file with the share flag for the whole rewrite, so a file
  // another process has open exclusively is not replaced under it.
  if (platform::FileExists(target)) {
    // A read-only file is protected on purpose (a closed chart): the rename below
    // would replace it all the same.
    if (!MayRewrite(target)) {
      Error(Ansi("Datei kann nicht geöffnet werden!"));
      return;
    }
    IOErr = platform::FileOpen(target, platform::kAccessRead | (share & kShareExclusive), heldTarget_);
    if (IOErr != 0) {
      heldTarget_ = platform::kNoFile;
      Error(Ansi("Datei kann nicht geöffnet werden!"));
      return;
    }
  }
  heldStamp_ = FileStamp(target);
  if (!prepared) pendingTemp_ = MakeReplacement(target, handle_);
  if (!pendingTemp_.empty()) {
    Opened = 1;
    return;
  }
  IOErr = -1;  // the creation's own code is not kept
  Error(Ansi("Datei kann nicht geöffnet werden!"));
}

bool TTxtWFile::Commit(bool backup, DirSyncGroup* dirs) {
  // A sync started ahead ends before anything closes the file.
  const std::optional<int> syncedAhead = EndSyncAhead();
  if (Failed) {
    Close();
    return false;
  }
  if (!Opened || pendingTemp_.empty()) {
    Error(Ansi("Datei ist nicht geöffnet!"));
    return false;
  }
  IOErr = syncedAhead ? *syncedAhead : platform::FileSync(handle_);
  if (IOErr != 0) {
    Error(Ansi("Schreibfehler!"));
    return false;
  }
  if (!CloseHandle()) {
    DropReplacement();
    return false;
  }
  // No handle of ours stays open on the old file for the rename: Windows refuses
  // to replace an open file. The lock file keeps other users out meanwhile.
  ReleaseTarget();
  const std::string target = platform::LinkTarget(Name);
  // The new file takes the old one's permission bits (the temporary file was
  // created with the defaults).
  std::uint32_t mode = 0;
  if (platform::FilePermissions(target, mode)) platform::SetFilePermissions(pendingTemp_, mode);
  if (backup && platform::FileExists(target)) {
    std::string b = BackupName(Name);
    platform::FileDelete(b);
    // Behind a link the backup must be a copy: a second link would follow the
    // file it points to.
    const bool linked = target == Name && platform::FileLink(Name, b);
    if (!linked && !platform::FileCopy(target, b)) {
      platform::FileDelete(b);
      Error(Ansi("Sicherungskopie kann nicht angelegt werden!"));
      return false;
    }
  }
  // What this replacement counts on (the history generation of the old content,
  // the folders it made) is on the disk before the chart changes.
  if (dirs != nullptr) dirs->AwaitAhead();
  // Someone who ignores the lock file may have written the file since it was let
  // go (or while it was held shared): that content is kept.
  if (FileStamp(target) != heldStamp_ || !platform::FileRename(pendingTemp_, target)) {
    Error(Ansi("Datei kann nicht ersetzt werden!"));
    return false;
  }
  RecordTempGone(pendingTemp_);
  pendingTemp_.clear();
  if (dirs != nullptr)
    dirs->SyncAtEnd(ExtractDir(target));
  else
    platform::DirSync(ExtractDir(target));
  DropReplacement();
  return true;
}

DirSyncGroup::DirSyncGroup() = default;

DirSyncGroup::~DirSyncGroup() { Finish(); }

void DirSyncGroup::Finish() {
  // Those synced at the end follow the syncs on the helper; its end waits for them all.
  for (const std::string& dir : dirs_) {
    if (helper_)
      helper_->Post([dir] { platform::DirSync(dir); });
    else
      platform::DirSync(dir);
  }
  dirs_.clear();
  helper_.reset();
  queued_.clear();
}

void DirSyncGroup::Sync(const std::string& dir) {
  // A sync that has not begun yet covers this change too; one that has begun may
  // not, so the directory is synced once more, before the next replacement counts on it.
  {
    std::lock_guard<std::mutex> guard(queuedLock_);
    if (std::find(queued_.begin(), queued_.end(), dir) != queued_.end()) return;
    queued_.push_back(dir);
  }
  if (!helper_) helper_ = std::make_unique<HelperThread>();
  helper_->Post([this, dir] {
    {
      std::lock_guard<std::mutex> guard(queuedLock_);
      queued_.erase(std::find(queued_.begin(), queued_.end(), dir));
    }
    platform::DirSync(dir);
  });
}

void DirSyncGroup::SyncAtEnd(const std::string& dir) {
  if (std::find(dirs_.begin(), dirs_.end(), dir) == dirs_.end()) dirs_.push_back(dir);
}

void DirSyncGroup::AwaitAhead() {
  if (helper_) RunOn(helper_.get(), [] {}).wait();
}

void SyncDirectory(const std::string& dir, DirSyncGroup* group) {
  if (group != nullptr)
    group->Sync(dir);
  else
    platform::DirSync(dir);
}

bool ReplaceFileWhole(const std::string& name, const std::vector<std::string>& lines, int share,
                      bool backup) {
  TTxtWFile w;
  w.OpenReplace(name, share);
  for (const std::string& line : lines) {
    if (w.Failed) break;
    // Whole, unlike WriteLn: a filter's entry line may be longer than 255
    // characters, and cutting it would cut its chart file name.
    const std::string buf = line + "\r\n";
    w.WriteBlock(buf.data(), static_cast<int32_t>(buf.size()));
  }
  if (w.Failed) {
    w.Close();
    return false;
  }
  return w.Commit(backup);
}

} // namespace quintrel
