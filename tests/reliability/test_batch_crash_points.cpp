// quintrel-batch killed (SIGKILL) right after its N-th file operation, through the
// fault injection of the platform layer, for N = 1, 2, 3 ... until runs end on
// their own: the whole command this time (log-on, filter lock, hand-over file,
// every chart). Every chart and backup is complete, old or new; the filter is
// untouched; the locks a killed run leaves are counted, and once they are stale
// a rerun ends in the charts of an undisturbed run.
//
// QUINTREL_CRASH_STEP (default 4, to keep the normal test run short) tries every
// n-th operation; 1 tries them all.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>

#include "batch_workspace.h"
#include "core/file_unit.h"
#include "crash_fixture.h"
#include "support/scratch_dir.h"

namespace quintrel::test {
namespace {

const BatchJob kJob{0, 2};  // all five charts, all days

bool Exited(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

TEST(BatchCrashPoints, KilledCommandLeavesCompleteFilesAndARerunFinishesTheWork) {
  UseMemoryTempDir();
  ASSERT_TRUE(std::filesystem::exists(BatchProgram())) << BatchProgram();
  const char* stepText = std::getenv("QUINTREL_CRASH_STEP");
  const int step = stepText ? std::max(1, std::atoi(stepText)) : 4;

  std::map<std::string, std::vector<std::string>> before, after;
  {
    ScratchDir dir;
    BatchWorkspace w(dir.Dir());
    before = w.ChartContents();
    ASSERT_TRUE(Exited(w.Run(kJob, "whole"), 0)) << ReadRaw(w.LogPath("whole", "err"));
    after = w.ChartContents();
  }
  for (const std::string& c : BatchWorkspace::Charts()) ASSERT_NE(before[c], after[c]) << c;

  int tried = 0, killed = 0, filterLocks = 0, chartLocks = 0, handOvers = 0, temps = 0;
  int endedOnTheirOwn = 0;
  for (int n = 1; endedOnTheirOwn < 3; n += step) {
    SCOPED_TRACE("killed after file operation " + std::to_string(n));
    ScratchDir dir;
    BatchWorkspace w(dir.Dir());
    const std::string filterBytes = ReadRaw(w.FilterPath(kJob.filter));
    const std::string after1 = "QUINTREL_FAULT_AFTER=" + std::to_string(n);
    const int status = w.Run(kJob, "killed", {after1, "QUINTREL_FAULT_MODE=kill"});
    ++tried;
    if (KilledBySigkill(status)) {
      ++killed;
      endedOnTheirOwn = 0;
    } else {
      // An operation that failed by itself (deleting a backup that is not there)
      // is not "done", so the run goes on; three in a row: past the last one.
      ASSERT_TRUE(Exited(status, 0)) << status << ReadRaw(w.LogPath("killed", "err"));
      ++endedOnTheirOwn;
    }

    EXPECT_EQ(ReadRaw(w.FilterPath(kJob.filter)), filterBytes);
    for (const std::string& c : BatchWorkspace::Charts()) {
      SCOPED_TRACE(c);
      const auto now = ReadEncodedLines(w.ChartPath(c));
      EXPECT_TRUE(now == before[c] || now == after[c]);
      const std::string backup = BackupName(Ansi(w.ChartPath(c)));
      if (FileExists(backup)) {
        EXPECT_EQ(ReadEncodedLines(Utf8(backup)), before[c]);
      }
    }

    // What the killed run left: locks block the next run until they are six
    // hours old; hand-over and temporary files are only litter.
    const std::string filterLock = Utf8(LockFileName(Ansi(w.FilterPath(kJob.filter))));
    if (std::filesystem::exists(filterLock)) {
      ++filterLocks;
      // Fresh, it refuses the next run.
      EXPECT_TRUE(Exited(w.Run(kJob, "blocked"), 1));
      AgeFile(filterLock, std::chrono::hours(7));
    }
    for (const std::string& c : BatchWorkspace::Charts()) {
      const std::string lock = Utf8(LockFileName(Ansi(w.ChartPath(c))));
      if (!std::filesystem::exists(lock)) continue;
      ++chartLocks;
      AgeFile(lock, std::chrono::hours(7));
    }
    handOvers += static_cast<int>(FilesEndingIn(w.Dir(), ".tfl").size());
    temps += static_cast<int>(FilesEndingIn(w.Dir() + "/karten", ".tmp").size());

    ASSERT_TRUE(Exited(w.Run(kJob, "rerun"), 0)) << ReadRaw(w.LogPath("rerun", "err"));
    EXPECT_EQ(w.ChartContents(), after);
    for (const auto& e : std::filesystem::recursive_directory_iterator(w.Dir()))
      EXPECT_EQ(e.path().filename().string().find("\xC2\xA7"), std::string::npos) << "lock left: " << e.path();
    if (HasFailure()) break;
  }
  std::cout << "[ figures  ] operations tried " << tried << " (every " << step << "), killed " << killed
            << ", filter lock left " << filterLocks << ", chart lock left " << chartLocks
            << ", hand-over file left " << handOvers << ", temporary chart file left " << temps << "\n";
}

} // namespace
} // namespace quintrel::test
