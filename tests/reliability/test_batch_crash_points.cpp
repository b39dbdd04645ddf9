// quintrel-batch killed (SIGKILL) right after its N-th file operation, through the
// fault injection of the platform layer, for N = 1, 2, 3 ... until runs end on
// their own: the whole command this time (log-on, filter lock, hand-over file,
// every chart). Every chart and backup is complete, old or new; the filter is
// untouched; what a killed run leaves (locks, hand-over and temporary files) is
// counted, and the next run of the same installation clears all of it at its
// start, without waiting for the locks to grow stale, and ends in the charts of
// an undisturbed run.
//
// QUINTREL_CRASH_STEP (default 4, to keep the normal test run short) tries every
// n-th operation; 1 tries them all.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "batch_workspace.h"
#include "core/file_backup.h"
#include "core/locks.h"
#include "core/paths.h"
#include "support/crash_fixture.h"
#include "support/fault_sweep.h"
#include "support/scratch_dir.h"

namespace quintrel::test {
namespace {

const BatchJob kJob{0, 2};  // all five charts, all days

bool Exited(int status, int code) { return ExitedWith(status, code); }

int CountLines(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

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

  int filterLocks = 0, chartLocks = 0, handOvers = 0, temps = 0;
  int asides = 0, cleared = 0;
  std::unique_ptr<ScratchDir> dir;
  std::unique_ptr<BatchWorkspace> workspace;
  std::string filterBytes;
  auto run = [&](int n) {
    dir = std::make_unique<ScratchDir>();
    workspace = std::make_unique<BatchWorkspace>(dir->Dir());
    filterBytes = ReadRaw(workspace->FilterPath(kJob.filter));
    const std::string after1 = "QUINTREL_FAULT_AFTER=" + std::to_string(n);
    return workspace->Run(kJob, "killed", {after1, "QUINTREL_FAULT_MODE=kill"});
  };
  const KillSweepCount count = SweepKillPoints(0, step, run, [&](int, bool) {
    const BatchWorkspace& w = *workspace;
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
    // What the killed run left, all fresh.
    const std::string filterLock = Utf8(LockFileName(Ansi(w.FilterPath(kJob.filter))));
    if (std::filesystem::exists(filterLock)) ++filterLocks;
    for (const std::string& c : BatchWorkspace::Charts())
      if (std::filesystem::exists(Utf8(LockFileName(Ansi(w.ChartPath(c)))))) ++chartLocks;
    handOvers += static_cast<int>(FilesEndingIn(w.Dir(), ".tfl").size());
    temps += static_cast<int>(FilesEndingIn(w.Dir() + "/karten", ".tmp").size());
    for (const char* sub : {"/karten", "/filter"})
      for (const auto& e : std::filesystem::directory_iterator(w.Dir() + sub))
        asides += e.path().filename().string().find("\xC2\xA7") != std::string::npos &&
                  e.path().filename().string().find('~') != std::string::npos;

    ASSERT_TRUE(Exited(w.Run(kJob, "rerun"), 0)) << ReadRaw(w.LogPath("rerun", "err"));
    EXPECT_EQ(w.ChartContents(), after);
    cleared += CountLines(ReadRaw(w.LogPath("rerun", "err")), "eines abgebrochenen Laufs");
    for (const auto& e : std::filesystem::recursive_directory_iterator(w.Dir())) {
      const std::string name = e.path().filename().string();
      EXPECT_EQ(name.find("\xC2\xA7"), std::string::npos) << "lock left: " << e.path();
      EXPECT_FALSE(name.ends_with(".tmp") || name.ends_with(".tfl") || name.ends_with(".lauf") ||
                   name.find('~') != std::string::npos)
          << "left: " << e.path();
    }
  });
  const int tried = count.tried, killed = count.killed;
  std::cout << "[ figures  ] operations tried " << tried << " (every " << step << "), killed " << killed
            << ", filter lock left " << filterLocks << ", chart lock left " << chartLocks
            << ", hand-over file left " << handOvers << ", temporary chart file left " << temps
            << ", lock file under its first name left " << asides << "; cleared by the next start " << cleared
            << " (nothing left after it)\n";
}

} // namespace
} // namespace quintrel::test
