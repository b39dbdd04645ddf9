#pragma once
// Directory syncs after files were put in place by a rename.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quintrel {

class HelperThread;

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

} // namespace quintrel
