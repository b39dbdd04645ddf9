/*
 * Start waits for any earlier sync, counts the operation, then runs FileSyncData on the helper;
 * Wait reports completion only on success.
 */
#include "core/sync_ahead.h"

#include "core/helper_thread.h"

namespace quintrel {

void SyncAhead::Start(platform::FileHandle file, HelperThread& on) {
  Wait();
  error_ = platform::FileSyncStart(operation_);
  if (error_ != 0) return;
  running_ = RunOn(&on, [file] { return platform::FileSyncData(file); });
}

int SyncAhead::Wait() {
  if (!running_.valid()) return error_;
  error_ = running_.get();
  if (error_ == 0) platform::FileSyncDone(operation_);
  return error_;
}

} // namespace quintrel
