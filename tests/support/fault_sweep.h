#pragma once
// The fault sweeps of the crash tests, in one place: a run killed after each of
// its file operations (the page cache survives, as after a crash of the program),
// and a run cut off by a power loss after each of its recorded changes (what was
// not synced may be lost, see power_cut_disk.h).
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "support/power_cut_disk.h"

namespace quintrel::test {

// --- kill sweep ----------------------------------------------------------------
// For n = 1, 1 + step, ...: run(n) makes one run killed after its n-th file
// operation and returns its wait status; check(n, killed) looks at what it left.
// Ends after lastPoint, or, with lastPoint 0, once three runs in a row ended by
// themselves; and at the first failure of the test.
struct KillSweepCount {
  int tried = 0;
  int killed = 0;
};
KillSweepCount SweepKillPoints(int lastPoint, int step, const std::function<int(int)>& run,
                               const std::function<void(int n, bool killed)>& check);
#ifndef _WIN32
// Runs fn in a child process that kills itself right after its n-th file
// operation; the wait status.
int RunKilledAfter(int n, const std::function<void()>& fn);
bool KilledBySignal(int status);
bool ExitedWith(int status, int code);
#endif

// --- power-cut sweep -----------------------------------------------------------
// The file changes of fn, run in a child process (the runs it records are then
// of a process that is gone, as after a power cut); the recording goes to a file
// outside root.
#ifndef _WIN32
std::vector<FileChange> RecordChangesOf(const std::function<void()>& fn, const std::string& recordFile);
#endif

// Every content each of the paths held while the changes were made undisturbed,
// one set per path ("" where it was missing).
std::vector<std::set<std::string>> ContentsHeld(const std::string& root, const DiskImage& before,
                                                const std::vector<FileChange>& changes,
                                                const std::vector<std::string>& paths);

struct PowerCut {
  std::size_t at = 0;    // changes done before the cut
  bool last = false;     // after the last change: the run had ended
  std::string what;      // the cut and the variant, for messages
  DiskImage disk;        // as the cut left it, laid under root before check
};
struct PowerSweepCount {
  std::size_t cuts = 0;      // cut points
  std::size_t disks = 0;     // disks checked (the same disk twice is checked once)
  std::size_t unsynced = 0;  // disks with lost, torn or undone changes
};
// For every cut after 0..changes.size() changes and every variant (the fixed ones
// and mixes seeded ones), lays the disk under root and calls check. Stops at the
// first failure of the test. Changes the model cannot follow fail the test.
PowerSweepCount SweepPowerCuts(const std::string& root, const DiskImage& before,
                               const std::vector<FileChange>& changes, int mixes,
                               const std::function<void(const PowerCut&)>& check);

} // namespace quintrel::test
