// A transfer killed (SIGKILL) right after its N-th file operation, for every N
// until the run completes: every chart and its backup hold one complete state the
// undisturbed run passes through, and after a crash lock has gone stale a rerun
// ends in exactly the charts of the undisturbed run.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>

#include "core/cp1252.h"
#include "crash_fixture.h"
#include "support/fake_messages.h"

namespace quintrel::test {
namespace {

using States = std::vector<std::vector<std::string>>;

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
    TSList charts;
    TransferInput in = f.Input(charts);
    TransferLog log;
    TransferState state;
    for (int r = 1; r <= 4; ++r) {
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
    TSList charts;
    platform::ClearFault();
    RunTransfer(f.Input(charts), nullptr);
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

  int killed = 0, leftLocks = 0, leftTemps = 0;
  for (int n = 1; n <= ref.operations; ++n) {
    SCOPED_TRACE("killed after file operation " + std::to_string(n));
    ScratchDir dir;
    CrashFixture f(dir.Dir());
    const int status = RunInChild([&] {
      platform::SetFault(n, platform::FaultMode::Kill);
      TSList charts;
      RunTransfer(f.Input(charts), nullptr);
    });
    // An operation that failed by itself (deleting a backup that is not there) is
    // not "done", so the run goes on to its end.
    ASSERT_TRUE(KilledBySigkill(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
    killed += KilledBySigkill(status);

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
    EXPECT_LE(locksHere, 3) << "only the chart being written and the next two, read ahead, can be locked";
    leftLocks += locksHere;
    leftTemps += static_cast<int>(FilesEndingIn(dir.Dir(), ".tmp").size());

    FakeMessages messages;
    TSList charts;
    TransferLog log = RunTransfer(f.Input(charts), nullptr);
    EXPECT_TRUE(messages.dialogs.empty()) << messages.LastText();
    EXPECT_EQ(ChartStates(f), ref.final);
    for (std::size_t i = 0; i < CrashChartNames().size(); ++i) EXPECT_FALSE(FileExists(LockFileName(f.Chart(i))));
    if (HasFailure()) break;
  }
  std::cout << "[ figures  ] operations " << ref.operations << ", kill points " << killed << ", lock left behind at " << leftLocks
            << ", temporary file left behind at " << leftTemps << "\n";
  RecordProperty("kill_points", killed);
  RecordProperty("locks_left", leftLocks);
}

} // namespace
} // namespace quintrel::test
