#pragma once
// Syncs that run on a helper thread while the caller goes on writing: the disk
// takes two syncs side by side in about the time of one.

#include <future>

#include "platform/platform.h"

namespace quintrel {

class HelperThread;

// The sync of one written file, started now and waited for later: on the helper
// of the BackgroundWork that is open, else at once. No file is
// replaced while it runs (TTxtWFile::Commit waits with AwaitSyncsAhead), so what
// was written before a replacement is on the disk before it, as after a plain
// FileSync. Counted as an operation where it starts, like FileSync. Started and
// waited for on one thread.
class SyncAhead {
public:
  SyncAhead() = default;
  ~SyncAhead() { Wait(); }
  SyncAhead(const SyncAhead&) = delete;
  SyncAhead& operator=(const SyncAhead&) = delete;

  // Starts the sync of file, which must stay open until Wait; a sync still running
  // is waited for first.
  void Start(platform::FileHandle file);
  // The same on the given helper, beside the syncs of the open BackgroundWork.
  void Start(platform::FileHandle file, HelperThread& on);
  // Waits for the sync started last: 0, or its error (0 when none was started).
  int Wait();

private:
  void StartOn(platform::FileHandle file, HelperThread* on);

  std::future<int> running_;
  int error_ = 0;
  int operation_ = 0;  // the sync's number among the counted file operations
};

// Waits for every sync that is still running.
void AwaitSyncsAhead();

} // namespace quintrel
