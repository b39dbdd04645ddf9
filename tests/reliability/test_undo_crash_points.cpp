// An undo killed (SIGKILL) right after its N-th file operation, for every N until
// it completes: every chart holds either what the run wrote or its content from
// before the run, complete; and once the lock a killed undo leaves is stale, a second
// undo ends with every chart from before the run. A transfer killed at any point
// can be undone as far as it got.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <memory>

#include "app/transfer_journal.h"
#include "app/undo_transfer.h"
#include "core/cp1252.h"
#include "core/file_backup.h"
#include "core/paths.h"
#include "support/crash_fixture.h"
#include "support/fault_sweep.h"

namespace quintrel::test {
namespace {

using Bytes = std::vector<std::string>;

// Ages the locks a killed process left, so the next one takes them over.
// Undoes whatever is left to undo; the charts must then be those from before the run.
void FinishUndo(const std::string& progDir) {
  const UndoPlan plan = PlanUndo(progDir);
  if (plan.state == UndoState::Ready) RunUndo(plan, "Berger");
  else EXPECT_EQ(plan.state, UndoState::AlreadyUndone);
}

TEST(UndoCrashPoints, KilledUndoLeavesEveryChartOldOrRestored) {
  UseMemoryTempDir();
  int operations = 0;
  Bytes original, afterRun;
  {
    ScratchDir dir;
    CrashFixture f(dir.Dir());
    const std::string prog = dir.File("programm");
    original = RawCharts(f);
    RecordedRun(f, prog);
    afterRun = RawCharts(f);
    const UndoPlan plan = PlanUndo(prog);
    ASSERT_EQ(plan.state, UndoState::Ready);
    ASSERT_EQ(plan.items.size(), CrashChartNames().size());
    platform::ClearFault();
    RunUndo(plan, "Berger");
    operations = platform::MutatingOpCount();
    ASSERT_TRUE(RawCharts(f) == original);
  }
  for (std::size_t i = 0; i < original.size(); ++i) ASSERT_NE(original[i], afterRun[i]) << i;
  ASSERT_GT(operations, 10);

  int locks = 0;
  std::unique_ptr<ScratchDir> dir;
  std::unique_ptr<CrashFixture> fixture;
  std::string prog;
  auto run = [&](int n) {
    dir = std::make_unique<ScratchDir>();
    fixture = std::make_unique<CrashFixture>(dir->Dir());
    prog = dir->File("programm");
    RecordedRun(*fixture, prog);
    const UndoPlan plan = PlanUndo(prog);
    return RunKilledAfter(n, [&] { RunUndo(plan, "Berger"); });
  };
  const KillSweepCount count = SweepKillPoints(operations, 1, run, [&](int, bool) {
    const CrashFixture& f = *fixture;
    const Bytes now = RawCharts(f);
    for (std::size_t i = 0; i < now.size(); ++i) {
      SCOPED_TRACE(CrashChartNames()[i]);
      EXPECT_TRUE(now[i] == original[i] || now[i] == afterRun[i]);
      const std::string backup = BackupName(f.Chart(i));
      if (FileExists(backup)) {
        EXPECT_FALSE(ReadRaw(backup).empty());
      }
    }
    const int left = AgeLocks(f);
    EXPECT_LE(left, 1) << "only the chart being restored can be locked";
    locks += left;

    FinishUndo(prog);
    EXPECT_TRUE(RawCharts(f) == original);
  });
  const int killed = count.killed;
  std::cout << "[ figures  ] undo operations " << operations << ", kill points " << killed << ", lock left behind at "
            << locks << "\n";
}

TEST(UndoCrashPoints, TransferKilledAnywhereCanBeUndoneAsFarAsItGot) {
  UseMemoryTempDir();
  int operations = 0;
  {
    ScratchDir dir;
    CrashFixture f(dir.Dir());
    platform::ClearFault();
    RecordedRun(f, dir.File("programm"));
    operations = platform::MutatingOpCount();
  }
  std::unique_ptr<ScratchDir> dir;
  std::unique_ptr<CrashFixture> fixture;
  Bytes original;
  auto run = [&](int n) {
    dir = std::make_unique<ScratchDir>();
    fixture = std::make_unique<CrashFixture>(dir->Dir());
    original = RawCharts(*fixture);
    return RunKilledAfter(n, [&] { RecordedRun(*fixture, dir->File("programm")); });
  };
  SweepKillPoints(operations, 1, run, [&](int, bool) {
    const CrashFixture& f = *fixture;
    AgeLocks(f);
    const UndoPlan plan = PlanUndo(dir->File("programm"));
    // Killed before its first chart was recorded: nothing to undo, nothing changed.
    if (plan.state == UndoState::NoRun) {
      EXPECT_TRUE(RawCharts(f) == original);
      return;
    }
    ASSERT_EQ(plan.state, UndoState::Ready);
    const auto log = RunUndo(plan, "Berger");
    EXPECT_TRUE(RawCharts(f) == original);
    if (::testing::Test::HasFailure())
      for (auto& l : log) std::cout << Utf8(l) << "\n";
  });
}

} // namespace
} // namespace quintrel::test
