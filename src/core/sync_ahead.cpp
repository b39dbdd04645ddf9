#include "core/sync_ahead.h"

#include <algorithm>

#include "core/background_work.h"

namespace quintrel {
namespace {

// Only the thread that starts syncs waits for them: no lock is needed.
std::vector<SyncAhead*>& Running() {
  static std::vector<SyncAhead*> running;
  return running;
}

} // namespace

void SyncAhead::Start(platform::FileHandle file) {
  Wait();
  error_ = platform::FileSyncStart();
  if (error_ != 0) return;
  running_ = RunBeside([file] { return platform::FileSyncData(file); });
  Running().push_back(this);
}

int SyncAhead::Wait() {
  if (!running_.valid()) return error_;
  auto& running = Running();
  running.erase(std::remove(running.begin(), running.end(), this), running.end());
  error_ = running_.get();
  if (error_ == 0) platform::FileSyncDone();
  return error_;
}

void AwaitSyncsAhead() {
  // A copy: each Wait takes its sync off the list. The owner keeps the result.
  const std::vector<SyncAhead*> running = Running();
  for (SyncAhead* sync : running) sync->Wait();
}

void SyncDirectoriesTogether(const std::vector<std::string>& dirs) {
  // A few helpers suffice for the disk to take the syncs together.
  constexpr std::size_t kHelpers = 8;
  if (dirs.size() < 2) {
    for (const std::string& dir : dirs) platform::DirSync(dir);
    return;
  }
  const std::size_t helpers = std::min(kHelpers, dirs.size());
  std::vector<std::future<void>> done;
  for (std::size_t h = 0; h < helpers; ++h)
    done.push_back(std::async(std::launch::async, [&dirs, h, helpers] {
      for (std::size_t i = h; i < dirs.size(); i += helpers) platform::DirSync(dirs[i]);
    }));
  for (auto& d : done) d.get();
}

} // namespace quintrel
