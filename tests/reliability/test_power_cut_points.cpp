// A transfer and an undo cut off by a power loss after each of their recorded
// file changes, on the disks a power cut may leave (power_cut_disk.h: unsynced
// bytes lost, torn or zeroed, unsynced names undone, and seeded mixes). On every
// such disk: each chart, backup and history generation is a complete chart the
// undisturbed run passes through, never missing or empty; the journal reads; undo
// restores every chart or finds nothing to undo; and running the transfer again
// ends in the bytes of an undisturbed run. A finished run's charts survive any cut
// after it; the protocol book lists the run once at most, never a torn event.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <set>

#include "app/audit_book.h"
#include "app/transfer_journal.h"
#include "app/undo_transfer.h"
#include "core/cp1252.h"
#include "support/crash_fixture.h"
#include "support/fault_sweep.h"
#include "support/power_cut_checks.h"

namespace quintrel::test {
namespace {

using Bytes = std::vector<std::string>;

// Seeded mixes per cut besides the fixed variants.
constexpr int kMixes = 2;

struct Workspace {
  ScratchDir scratch;
  std::string root = scratch.File("w");
  std::string prog = root + "/programm";
  std::string record = scratch.File("changes.bin");
  // The program directory is there before the run (made outside the platform
  // layer, it would not be in the recording).
  Workspace() { std::filesystem::create_directories(prog); }
};

std::vector<std::string> ChartPaths(const CrashFixture& f) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < CrashChartNames().size(); ++i) out.push_back(f.Chart(i));
  return out;
}

void Report(const char* what, const PowerSweepCount& c, std::size_t changes) {
  std::cout << "[ figures  ] " << what << ": changes " << changes << ", cut points " << c.cuts << ", disks checked "
            << c.disks << " (" << c.unsynced << " with unsynced changes)\n";
}

TEST(PowerCutPoints, TransferCutAnywhereLeavesCompleteChartsUndoAndRerunEndRight) {
  UseMemoryTempDir();
  Workspace w;
  CrashFixture f(w.root);
  const Bytes original = RawCharts(f);
  const DiskImage before = TakeDiskImage(w.root);
  const std::vector<FileChange> changes = RecordChangesOf([&] { RecordedRun(f, w.prog); }, w.record);
  const Bytes finished = RawCharts(f);
  for (std::size_t i = 0; i < original.size(); ++i) ASSERT_NE(original[i], finished[i]) << i;
  ASSERT_GT(changes.size(), 100u);
  const auto passed = ContentsHeld(w.root, before, changes, ChartPaths(f));

  int undone = 0, nothingToUndo = 0;
  const PowerSweepCount count = SweepPowerCuts(w.root, before, changes, kMixes, [&](const PowerCut& cut) {
    ExpectCompleteCharts(ChartPaths(f), cut.disk, passed);
    if (cut.last) {
      EXPECT_TRUE(RawCharts(f) == finished) << "a finished run's charts lost";
    }

    // The protocol book lists the run once at most, from its event or its journal,
    // and an event is complete under its name or not there.
    const AuditBook book = ReadAuditBook(w.prog);
    for (const std::string& d : book.damaged) ADD_FAILURE() << "damaged in the protocol book: " << d;
    std::size_t runs = 0, withValues = 0;
    for (const AuditEvent& e : book.events) {
      runs += e.kind == AuditKindRun();
      for (const AuditChange& c : e.charts) withValues += !c.taken.empty();
    }
    EXPECT_LE(runs, 1u);
    if (cut.last) {
      EXPECT_EQ(withValues, original.size()) << "a finished run's event without its values";
    }

    // Undo has only what the cut left of the journal to go on, so it proves the records reached the disk first.
    AgeLocks(f);
    const UndoPlan plan = PlanUndo(w.prog);
    if (plan.state == UndoState::Ready) {
      EXPECT_EQ(runs, 1u) << "a run to undo missing from the protocol book";
    }
    if (plan.state == UndoState::Ready) {
      const std::vector<std::string> lines = RunUndo(plan, "Berger");
      ++undone;
      EXPECT_TRUE(RawCharts(f) == original) << "undo did not restore every chart";
      if (::testing::Test::HasFailure())
        for (const std::string& l : lines) std::cout << Utf8(l) << "\n";
    } else {
      EXPECT_EQ(plan.state, UndoState::NoRun) << Utf8(UndoRefusal(plan));
      EXPECT_TRUE(RawCharts(f) == original) << "a chart replaced without its journal record";
      ++nothingToUndo;
    }

    // The same transfer again, on the disk as the cut left it.
    LayDiskImage(cut.disk, w.root);
    AgeLocks(f);
    RecordedRun(f, w.prog);
    EXPECT_TRUE(RawCharts(f) == finished) << "the rerun did not end in the undisturbed run's charts";
  });
  Report("transfer", count, changes.size());
  std::cout << "[ figures  ] undone " << undone << ", nothing to undo " << nothingToUndo << "\n";
  EXPECT_GT(count.unsynced, 0u);
}

TEST(PowerCutPoints, UndoCutAnywhereLeavesEveryChartOldOrRestored) {
  UseMemoryTempDir();
  Workspace w;
  CrashFixture f(w.root);
  const Bytes original = RawCharts(f);
  RecordedRun(f, w.prog);
  const Bytes afterRun = RawCharts(f);
  const DiskImage before = TakeDiskImage(w.root);
  const std::vector<FileChange> changes = RecordChangesOf(
      [&] {
        const UndoPlan plan = PlanUndo(w.prog);
        if (plan.state == UndoState::Ready) RunUndo(plan, "Berger");
      },
      w.record);
  ASSERT_TRUE(RawCharts(f) == original);
  ASSERT_GT(changes.size(), 20u);

  const PowerSweepCount count = SweepPowerCuts(w.root, before, changes, kMixes, [&](const PowerCut& cut) {
    for (std::size_t i = 0; i < CrashChartNames().size(); ++i) {
      SCOPED_TRACE(CrashChartNames()[i]);
      const std::string now = cut.disk.Content(f.Chart(i));
      EXPECT_TRUE(now == original[i] || now == afterRun[i]) << "chart missing, torn or empty";
      if (cut.last) {
        EXPECT_EQ(now, original[i]) << "a finished undo's chart lost";
      }
    }
    // A second undo ends what the first began.
    AgeLocks(f);
    const UndoPlan plan = PlanUndo(w.prog);
    if (plan.state == UndoState::Ready)
      RunUndo(plan, "Berger");
    else
      EXPECT_EQ(plan.state, UndoState::AlreadyUndone) << Utf8(UndoRefusal(plan));
    EXPECT_TRUE(RawCharts(f) == original);
  });
  Report("undo", count, changes.size());
  EXPECT_GT(count.unsynced, 0u);
}

} // namespace
} // namespace quintrel::test
