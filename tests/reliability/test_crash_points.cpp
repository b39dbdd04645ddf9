// A transfer killed (SIGKILL) right after its N-th file operation, for every N
// until the run completes: every chart and its backup hold one complete state the
// undisturbed run passes through, and after a crash lock has gone stale a rerun
// ends in exactly the charts of the undisturbed run.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <memory>

#include "core/cp1252.h"
#include "core/file_backup.h"
#include "core/locks.h"
#include "core/paths.h"
#include "support/crash_fixture.h"
#include "support/fake_messages.h"
#include "support/fault_sweep.h"

namespace quintrel::test {
namespace {

using States = std::vector<std::vector<std::string>>;

// The entry in hand and those read ahead.
constexpr int kMostLocksHeld = 1 + 7;
static_assert(kMostLocksHeld < CrashFixture::kEntries - 3, "entry 4 and those after it must outnumber the locks");

struct Reference {
  std::vector<std::vector<States::value_type>> accepted;  // per chart: every state it may hold
  States final;
  int operations = 0;  // file operations of the whole run
};

bool Accepted(const std::vector<std::vector<std::string>>& states, const std::vector<std::string>& lines) {
  for (const auto& s : states)
    if (s == lines) return true;
  return false;
}

Reference UndisturbedRun() {
  Reference ref;
  {
    ScratchDir dir;
    CrashFixture f(dir.Dir());
    for (const auto& s : ChartStates(f)) ref.accepted.push_back({s});
    TransferInput in = f.Input();
    TransferLog log;
    TransferState state;
    for (int r = 1; r <= CrashFixture::kEntries; ++r) {
      TransferToChart(log, r, in, state);
      const States now = ChartStates(f);
      for (std::size_t i = 0; i < now.size(); ++i)
        if (!Accepted(ref.accepted[i], now[i])) ref.accepted[i].push_back(now[i]);
    }
    ref.final = ChartStates(f);
  }
  {
    ScratchDir dir;
    CrashFixture f(dir.Dir());
    platform::ClearFault();
    RunTransfer(f.Input(), nullptr);
    ref.operations = platform::MutatingOpCount();
    EXPECT_EQ(ChartStates(f), ref.final) << "a whole run ends where the entries one by one end";
  }
  return ref;
}

TEST(CrashPoints, KilledTransferLeavesCompleteChartsAndARerunEndsLikeAnUndisturbedRun) {
  UseMemoryTempDir();
  const Reference ref = UndisturbedRun();
  ASSERT_GT(ref.operations, 20);
  for (std::size_t i = 0; i < ref.final.size(); ++i) ASSERT_GE(ref.accepted[i].size(), 2u) << i;

  int leftLocks = 0, leftTemps = 0;
  std::unique_ptr<ScratchDir> dir;
  std::unique_ptr<CrashFixture> fixture;
  auto run = [&](int n) {
    dir = std::make_unique<ScratchDir>();
    fixture = std::make_unique<CrashFixture>(dir->Dir());
    return RunKilledAfter(n, [&] {
      RunTransfer(fixture->Input(), nullptr);
    });
  };
  const KillSweepCount count = SweepKillPoints(ref.operations, 1, run, [&](int, bool) {
    const CrashFixture& f = *fixture;
    for (std::size_t i = 0; i < CrashChartNames().size(); ++i) {
      SCOPED_TRACE(CrashChartNames()[i]);
      EXPECT_TRUE(Accepted(ref.accepted[i], ReadEncodedLines(f.Chart(i))));
      const std::string backup = BackupName(f.Chart(i));
      if (FileExists(backup)) {
        EXPECT_TRUE(Accepted(ref.accepted[i], ReadEncodedLines(backup)));
      }
    }

    // A lock left by the killed run blocks for six hours; once stale, the rerun
    // removes it and goes on.
    int locksHere = 0;
    for (std::size_t i = 0; i < CrashChartNames().size(); ++i) {
      const std::string lock = LockFileName(f.Chart(i));
      if (!FileExists(lock)) continue;
      ++locksHere;
      AgeFile(Utf8(lock), std::chrono::minutes(7 * 60));
    }
    // The fixture has more charts than a run may hold at once: a lock kept too
    // long (or one more chart read ahead) shows here.
    EXPECT_LE(locksHere, kMostLocksHeld) << "only the entry in hand and the seven read ahead can be locked";
    leftLocks += locksHere;
    leftTemps += static_cast<int>(FilesEndingIn(dir->Dir(), ".tmp").size());

    FakeMessages messages;
    TransferLog log = RunTransfer(f.Input(), nullptr);
    EXPECT_TRUE(messages.dialogs.empty()) << messages.LastText();
    EXPECT_EQ(ChartStates(f), ref.final);
    for (std::size_t i = 0; i < CrashChartNames().size(); ++i) EXPECT_FALSE(FileExists(LockFileName(f.Chart(i))));
  });
  const int killed = count.killed;
  std::cout << "[ figures  ] operations " << ref.operations << ", kill points " << killed << ", lock left behind at " << leftLocks
            << ", temporary file left behind at " << leftTemps << "\n";
  RecordProperty("kill_points", killed);
  RecordProperty("locks_left", leftLocks);
}

} // namespace
} // namespace quintrel::test
