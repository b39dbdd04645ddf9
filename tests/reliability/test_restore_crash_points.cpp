// A restore of a chart's generation cut off by a power loss after each of its
// recorded file changes, and killed (SIGKILL) after each of its file operations, as
// the undo is swept. At every point the chart holds its content from before the
// restore or the generation restored, complete, as do its backup and its history;
// the journal reads; undo takes back a restore whose record reached the disk, and
// finds no restore where the chart was not replaced; and the restore done again
// ends in the generation's bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <set>

#include "app/chart_generations.h"
#include "app/restore_chart.h"
#include "app/transfer_journal.h"
#include "app/undo_transfer.h"
#include "core/cp1252.h"
#include "core/paths.h"
#include "support/crash_fixture.h"
#include "support/fault_sweep.h"
#include "support/power_cut_checks.h"

namespace quintrel::test {
namespace {

using Bytes = std::vector<std::string>;

constexpr int kMixes = 2;

// The generation of chart that holds bytes; fails the test when none does.
ChartGeneration GenerationHolding(const std::string& chart, const std::string& prog, const std::string& bytes) {
  for (const ChartGeneration& g : ListGenerations(chart, prog))
    if (ReadRaw(g.path) == bytes) return g;
  ADD_FAILURE() << "no generation holds the content";
  return {};
}

// After a cut: the undo finds the restore when its record reached the disk and
// takes it back; else the chart was never replaced. Then the restore once more.
// True when the undo found the restore.
bool UndoAndRestoreAgain(const CrashFixture& f, const std::string& prog, const std::string& restoreJournal,
                         const std::string& before, const std::string& restored) {
  const std::string chart = f.Chart(0);
  AgeLocks(f);
  const UndoPlan plan = PlanUndo(prog);
  EXPECT_NE(plan.state, UndoState::Damaged) << Utf8(UndoRefusal(plan));
  const bool found = plan.state == UndoState::Ready && plan.run.file == restoreJournal;
  if (found) {
    const std::vector<std::string> lines = RunUndo(plan, "Berger");
    EXPECT_EQ(ReadRaw(chart), before) << "undo did not take the restore back";
    if (::testing::Test::HasFailure())
      for (const std::string& l : lines) std::cout << Utf8(l) << "\n";
  } else {
    EXPECT_EQ(ReadRaw(chart), before) << "the chart was replaced without the restore's journal record";
  }
  const RestoreResult again = RestoreGeneration(prog, chart, GenerationHolding(chart, prog, restored), "Berger");
  EXPECT_EQ(again.outcome, RestoreOutcome::Restored);
  EXPECT_EQ(ReadRaw(chart), restored);
  return found;
}

// The journal file of the newest run: the restore's, once it ran (the audit trail's
// files beside it are not journal files).
std::string NewestJournal(const std::string& prog) {
  std::string newest;
  for (const auto& e : std::filesystem::directory_iterator(JournalDir(prog)))
    if (e.path().extension() == ".jnl" && e.path().string() > newest) newest = e.path().string();
  return newest;
}

TEST(RestorePowerCutPoints, RestoreCutAnywhereLeavesTheChartOldOrRestoredAndUndoable) {
  UseMemoryTempDir();
  ScratchDir scratch;
  const std::string root = scratch.File("w"), prog = root + "/programm", record = scratch.File("changes.bin");
  std::filesystem::create_directories(prog);
  CrashFixture f(root);
  const Bytes original = RawCharts(f);
  RecordedRun(f, prog);
  const Bytes afterRun = RawCharts(f);
  const std::string chart = f.Chart(0);
  const ChartGeneration oldest = GenerationHolding(chart, prog, original[0]);

  // What the chart held in the transfer before: its backup and generations hold it.
  std::set<std::string> heldBefore = {ReadRaw(BackupName(chart))};
  for (const ChartGeneration& g : ListGenerations(chart, prog)) heldBefore.insert(ReadRaw(g.path));

  const DiskImage before = TakeDiskImage(root);
  const std::vector<FileChange> changes =
      RecordChangesOf([&] { RestoreGeneration(prog, chart, oldest, "Berger"); }, record);
  ASSERT_EQ(ReadRaw(chart), original[0]);
  ASSERT_GT(changes.size(), 5u);
  const std::string restoreJournal = NewestJournal(prog);
  auto passed = ContentsHeld(root, before, changes, {chart});
  passed[0].insert(heldBefore.begin(), heldBefore.end());

  int undone = 0, notRecorded = 0;
  const PowerSweepCount count = SweepPowerCuts(root, before, changes, kMixes, [&](const PowerCut& cut) {
    ExpectCompleteCharts({chart}, cut.disk, passed);
    const std::string now = cut.disk.Content(chart);
    EXPECT_TRUE(now == original[0] || now == afterRun[0]) << "chart missing, torn or empty";
    if (cut.last) {
      EXPECT_EQ(now, original[0]) << "a finished restore's chart lost";
    }
    for (std::size_t i = 1; i < CrashChartNames().size(); ++i) EXPECT_EQ(cut.disk.Content(f.Chart(i)), afterRun[i]);
    (UndoAndRestoreAgain(f, prog, restoreJournal, afterRun[0], original[0]) ? undone : notRecorded)++;
  });
  std::cout << "[ figures  ] restore: changes " << changes.size() << ", cut points " << count.cuts
            << ", disks checked " << count.disks << " (" << count.unsynced << " with unsynced changes), undone "
            << undone << ", no restore recorded " << notRecorded << "\n";
  EXPECT_GT(count.unsynced, 0u);
}

TEST(RestoreCrashPoints, KilledRestoreLeavesTheChartOldOrRestored) {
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
    const ChartGeneration oldest = GenerationHolding(f.Chart(0), prog, original[0]);
    platform::ClearFault();
    ASSERT_EQ(RestoreGeneration(prog, f.Chart(0), oldest, "Berger").outcome, RestoreOutcome::Restored);
    operations = platform::MutatingOpCount();
    ASSERT_EQ(ReadRaw(f.Chart(0)), original[0]);
  }
  ASSERT_GT(operations, 5);

  int locks = 0, undone = 0, notRecorded = 0;
  std::unique_ptr<ScratchDir> dir;
  std::unique_ptr<CrashFixture> fixture;
  std::string prog;
  auto run = [&](int n) {
    dir = std::make_unique<ScratchDir>();
    fixture = std::make_unique<CrashFixture>(dir->Dir());
    prog = dir->File("programm");
    RecordedRun(*fixture, prog);
    const ChartGeneration oldest = GenerationHolding(fixture->Chart(0), prog, original[0]);
    return RunKilledAfter(n, [&] { RestoreGeneration(prog, fixture->Chart(0), oldest, "Berger"); });
  };
  const KillSweepCount count = SweepKillPoints(operations, 1, run, [&](int, bool) {
    const CrashFixture& f = *fixture;
    const std::string now = ReadRaw(f.Chart(0));
    EXPECT_TRUE(now == original[0] || now == afterRun[0]) << "chart missing, torn or empty";
    const std::string backup = BackupName(f.Chart(0));
    if (FileExists(backup)) {
      EXPECT_FALSE(ReadRaw(backup).empty());
    }
    for (const ChartGeneration& g : ListGenerations(f.Chart(0), prog)) EXPECT_FALSE(g.damaged) << g.path;
    const int left = AgeLocks(f);
    EXPECT_LE(left, 1) << "only the chart being restored can be locked";
    locks += left;
    // The journal of runs: the restore's file is the newest when it was begun.
    const std::string newest = NewestJournal(prog);
    JournalRun run;
    run.file = newest;
    const bool restoreBegun = ParseJournal(ReadRaw(newest), run) && run.exportFile.empty();
    (UndoAndRestoreAgain(f, prog, restoreBegun ? newest : std::string(), afterRun[0], original[0]) ? undone
                                                                                                  : notRecorded)++;
  });
  std::cout << "[ figures  ] restore operations " << operations << ", kill points " << count.killed
            << ", lock left behind at " << locks << ", undone " << undone << ", no restore recorded " << notRecorded
            << "\n";
}

} // namespace
} // namespace quintrel::test
