#pragma once
// Inside the platform layer only: the counting of mutating file operations that
// SetFault and the QUINTREL_FAULT_* variables steer (see platform.h).

#include <string>

namespace quintrel::platform::detail {

// Called before a mutating operation: true when this one is to fail.
bool FaultBefore();
// Called after a mutating operation has been done: ends the process in kill mode.
void FaultAfter();
// The same for an operation that ends later, after other operations of its thread
// (a sync started ahead): FaultBefore gives its number, FaultAfterOf takes it.
bool FaultBefore(int& operation);
void FaultAfterOf(int operation);
// Ends this process at once, as a power cut would: nothing is flushed or closed.
[[noreturn]] void KillThisProcess();
// Tells the observer of SetDirSyncObserver, if any, of a directory's sync.
void NoteDirSync(const std::string& dir);

} // namespace quintrel::platform::detail
