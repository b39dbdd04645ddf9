#pragma once
// Syncs that run on a helper thread while the caller goes on writing: the disk
// takes two syncs side by side in about the time of one.

#include <future>

#include "platform/platform.h"

namespace quintrel {

class HelperThread;

// The sync of one written file, started now on a helper and waited for later:
// whoever must have the file on the disk before a step of its own (a chart's
// replacement after its journal record) waits for it there, explicitly. Counted
// as an operation where it starts, like FileSync. Started and waited for on one
// thread.
class SyncAhead {
public:
  SyncAhead() = default;
  ~SyncAhead() { Wait(); }
  SyncAhead(const SyncAhead&) = delete;
  SyncAhead& operator=(const SyncAhead&) = delete;

  // Starts the sync of file on the helper; the file must stay open until Wait. A
  // sync still running is waited for first.
  void Start(platform::FileHandle file, HelperThread& on);
  // Waits for the sync started last: 0, or its error (0 when none was started).
  int Wait();

private:
  std::future<int> running_;
  int error_ = 0;
  int operation_ = 0;  // the sync's number among the counted file operations
};

} // namespace quintrel
