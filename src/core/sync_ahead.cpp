#include "core/sync_ahead.h"

#include <algorithm>
#include <vector>

#include "core/background_work.h"

namespace quintrel {
namespace {

// Only the thread that starts syncs waits for them: no lock is needed.
std::vector<SyncAhead*>& Running() {
  static std::vector<SyncAhead*> running;
  return running;
}

} // namespace

void SyncAhead::Start(platform::FileHandle file) { StartOn(file, BackgroundWork::OpenHelper()); }

void SyncAhead::Start(platform::FileHandle file, HelperThread& on) { StartOn(file, &on); }

void SyncAhead::StartOn(platform::FileHandle file, HelperThread* on) {
  Wait();
  error_ = platform::FileSyncStart(operation_);
  if (error_ != 0) return;
  running_ = RunOn(on, [file] { return platform::FileSyncData(file); });
  Running().push_back(this);
}

int SyncAhead::Wait() {
  if (!running_.valid()) return error_;
  auto& running = Running();
  running.erase(std::remove(running.begin(), running.end(), this), running.end());
  error_ = running_.get();
  if (error_ == 0) platform::FileSyncDone(operation_);
  return error_;
}

void AwaitSyncsAhead() {
  // A copy: each Wait takes its sync off the list. The owner keeps the result.
  const std::vector<SyncAhead*> running = Running();
  for (SyncAhead* sync : running) sync->Wait();
}

} // namespace quintrel
