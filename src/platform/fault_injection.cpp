// The fault counter is the same on every platform; only how the process kills
// itself differs (KillThisProcess in each platform file).
#include "platform/fault_injection.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace quintrel::platform {
namespace {

struct FaultState {
  bool initialised = false;
  int failAt = 0;  // 0 = off
  FaultMode mode = FaultMode::Fail;
  // Operations run on several threads at once (syncs, the journal): each takes its
  // own number, and its thread remembers it between FaultBefore and FaultAfter.
  std::atomic<int> count{0};
};

thread_local int thisOperation = 0;

FaultState& Fault() {
  static FaultState state;
  if (!state.initialised) {
    state.initialised = true;
    if (const char* n = std::getenv("QUINTREL_FAULT_AFTER")) state.failAt = std::atoi(n);
    if (const char* m = std::getenv("QUINTREL_FAULT_MODE"))
      state.mode = std::strcmp(m, "kill") == 0 ? FaultMode::Kill : FaultMode::Fail;
  }
  return state;
}

// Set by tests before the syncs they follow, so reading it needs no lock.
std::function<void(const std::string&)>& DirSyncObserver() {
  static std::function<void(const std::string&)> observer;
  return observer;
}

} // namespace

void SetDirSyncObserver(std::function<void(const std::string&)> observer) {
  DirSyncObserver() = std::move(observer);
}

namespace detail {

void NoteDirSync(const std::string& dir) {
  if (DirSyncObserver()) DirSyncObserver()(dir);
}

bool FaultBefore(int& operation) {
  FaultState& f = Fault();
  operation = ++f.count;
  return f.failAt > 0 && operation == f.failAt && f.mode == FaultMode::Fail;
}

void FaultAfterOf(int operation) {
  FaultState& f = Fault();
  if (f.failAt > 0 && operation == f.failAt && f.mode == FaultMode::Kill) KillThisProcess();
}

bool FaultBefore() { return FaultBefore(thisOperation); }

void FaultAfter() { FaultAfterOf(thisOperation); }

} // namespace detail

void SetFault(int failAt, FaultMode mode) {
  FaultState& f = Fault();
  f.failAt = failAt;
  f.mode = mode;
  f.count = 0;
}

void ClearFault() { SetFault(0, FaultMode::Fail); }

int MutatingOpCount() { return Fault().count; }

} // namespace quintrel::platform
