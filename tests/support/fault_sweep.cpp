// The shared fault sweeps.
#include "support/fault_sweep.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <iostream>
#include <set>

#include "platform/platform.h"

namespace quintrel::test {

// With lastPoint 0 the end is found by running: each run that is not killed raises endedInARow and
// each killed run resets it. The sweep stops after three unkilled runs in a row. With lastPoint 5
// and step 2 it runs n = 1, 3, 5.
KillSweepCount SweepKillPoints(int lastPoint, int step, const std::function<int(int)>& run,
                               const std::function<void(int, bool)>& check) {
  KillSweepCount count;
  int endedInARow = 0;
  for (int n = 1; lastPoint > 0 ? n <= lastPoint : endedInARow < 3; n += step) {
    SCOPED_TRACE("killed after file operation " + std::to_string(n));
    const int status = run(n);
    ++count.tried;
#ifndef _WIN32
    // Only SIGKILL counts as killed. Any other end must be an exit with 0, so a crash by another
    // signal or an error exit fails the test.
    const bool killed = KilledBySignal(status);
    // An operation that failed by itself (deleting a backup that is not there) is
    // not "done", so the run goes on to its end.
    if (!killed) {
      EXPECT_TRUE(ExitedWith(status, 0)) << status;
    }
#else
    // Here any nonzero status counts as killed, so an error exit is not told apart from a kill.
    const bool killed = status != 0;
#endif
    count.killed += killed;
    endedInARow = killed ? 0 : endedInARow + 1;
    check(n, killed);
    // Stops at the first failure, including one raised inside check, and returns the counts so
    // far.
    if (::testing::Test::HasFailure()) break;
  }
  return count;
}

#ifndef _WIN32
// The fault is set only in the forked child, so the test process itself is never killed. _exit
// skips atexit handlers and static destructors in the copied process.
int RunKilledAfter(int n, const std::function<void()>& fn) {
  const pid_t pid = fork();
  if (pid == 0) {
    platform::SetFault(n, platform::FaultMode::Kill);
    fn();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

bool KilledBySignal(int status) { return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }
bool ExitedWith(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

std::vector<FileChange> RecordChangesOf(const std::function<void()>& fn, const std::string& recordFile) {
  const pid_t pid = fork();
  if (pid == 0) {
    // Exit code 2 marks a recording that could not start; the parent's expectation reports it, and
    // the record is read only after the child has ended.
    if (!platform::StartChangeRecording(recordFile)) _exit(2);
    fn();
    platform::StopChangeRecording();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(ExitedWith(status, 0)) << "the recorded run ended with " << status;
  return ReadFileChanges(recordFile);
}
#endif

// Takes a NothingLost cut before the first change and after each one, so with 3 changes each set
// gathers up to 4 contents. A missing file adds "" through DiskImage::Content.
std::vector<std::set<std::string>> ContentsHeld(const std::string& root, const DiskImage& before,
                                                const std::vector<FileChange>& changes,
                                                const std::vector<std::string>& paths) {
  std::vector<std::set<std::string>> held(paths.size());
  PowerCutReplay replay(before, root);
  for (std::size_t at = 0;; ++at) {
    const DiskImage now = replay.Cut(CutVariant::NothingLost);
    for (std::size_t i = 0; i < paths.size(); ++i) held[i].insert(now.Content(paths[i]));
    if (at == changes.size()) break;
    replay.Apply(changes[at]);
  }
  return held;
}

PowerSweepCount SweepPowerCuts(const std::string& root, const DiskImage& before,
                               const std::vector<FileChange>& changes, int mixes,
                               const std::function<void(const PowerCut&)>& check) {
  PowerSweepCount count;
  PowerCutReplay replay(before, root);
  std::set<std::string> seen;
  for (std::size_t at = 0; at <= changes.size(); ++at) {
    if (at > 0) replay.Apply(changes[at - 1]);
    for (const std::string& u : replay.Unfollowed()) ADD_FAILURE() << "change the model cannot follow: " << u;
    // Once the model has missed a change its later disks cannot be trusted, so the sweep ends
    // here.
    if (!replay.Unfollowed().empty()) return count;
    ++count.cuts;
    const bool unsynced = replay.PendingFiles() + replay.PendingNames() > 0;
    for (int v = 0; v < kFixedVariants + mixes; ++v) {
      const CutVariant variant = v < kFixedVariants ? static_cast<CutVariant>(v) : CutVariant::Mixed;
      // The seed depends only on the cut point and the variant index, so the seed printed in
      // cut.what repeats the same mixed cut.
      const unsigned seed = static_cast<unsigned>(at * 1009 + static_cast<std::size_t>(v));
      PowerCut cut;
      cut.at = at;
      cut.last = at == changes.size();
      cut.disk = replay.Cut(variant, seed);
      // The end of the run is looked at in every variant: what it reported must be there.
      if (!seen.insert((cut.last ? "end " : "") + cut.disk.Key()).second) continue;
      cut.what = "power cut after change " + std::to_string(at) + " of " + std::to_string(changes.size()) +
                 (at > 0 ? " (" + Describe(changes[at - 1]) + ")" : std::string()) + ", " + VariantName(variant, seed);
      SCOPED_TRACE(cut.what);
      ++count.disks;
      count.unsynced += unsynced;
      LayDiskImage(cut.disk, root);
      check(cut);
      if (::testing::Test::HasFailure()) {
        // What led there, for the one who reads the failure.
        std::cout << "changes up to the cut:\n";
        for (std::size_t i = 0; i < at; ++i) std::cout << "  " << i + 1 << " " << Describe(changes[i]) << "\n";
        return count;
      }
    }
  }
  return count;
}

} // namespace quintrel::test
