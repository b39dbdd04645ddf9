// A chart's history as the "Verlauf" shows it: the generations with what the journal
// knows of the runs that replaced them, the comparison with today's chart, and the
// restore, which is a journalled rewrite that the undo takes back byte for byte.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/audit_trail.h"
#include "app/chart_generations.h"
#include "app/restore_chart.h"
#include "app/transfer_journal.h"
#include "app/undo_transfer.h"
#include "chart/chart_history.h"
#include "core/cp1252.h"
#include "core/file_backup.h"
#include "core/file_bytes.h"
#include "core/locks.h"
#include "core/paths.h"
#include "support/chart_fixture.h"
#include "support/fake_messages.h"
#include "support/scratch_dir.h"

using namespace quintrel;
using namespace quintrel::test;
namespace fs = std::filesystem;

namespace {

// Writes a chart with the given data lines through WriteChart in a scratch folder and returns its
// raw bytes, so the tests can compare a chart or a generation byte for byte with one of these
// contents.
std::string ChartBytes(const std::vector<std::string>& data) {
  ChartLayout layout;
  layout.data = data;
  ScratchDir tmp;
  WriteChart(tmp / "k.mwk", layout);
  return ReadRaw(tmp / "k.mwk");
}

// A chart rewritten by two runs, each recorded in the journal as a transfer records
// it: the generation from before the run, and what the run wrote.
class ChartHistoryFixture : public ::testing::Test {
protected:
  // The chart holds the 6-value content, and two generations are kept: the 3-value one first, then
  // the 5-value one. The journal then says run 1 turned 3 values into 5 and run 2 turned 5 into 6.
  // Because the 5-value generation is kept later, it lists before the 3-value one, since the list
  // is newest first.
  void SetUp() override {
    chart = dir / "nitrat.mwk";
    first = ChartBytes(DailyData(3));
    second = ChartBytes(DailyData(5));
    third = ChartBytes(DailyData(6));
    WriteRaw(chart, third);
    firstGen = KeepGeneration(chart, first);
    secondGen = KeepGeneration(chart, second);
    ASSERT_FALSE(firstGen.empty());
    ASSERT_FALSE(secondGen.empty());
    Record("20240314-081500-000-A.jnl", "14.03.2024 08:15:00", "Berger", "/export/lauf1.csv", firstGen, first, second);
    Record("20240315-081500-000-B.jnl", "15.03.2024 08:15:00", "Meier", "/export/lauf2.csv", secondGen, second, third);
  }

  // Builds a finished run whose single chart entry names the chart, the generation kept before the
  // run, the fingerprint of the content before and the fingerprint of what the run wrote. A
  // failing ASSERT here only returns from this helper, so SetUp goes on.
  void Record(const std::string& name, const std::string& time, const std::string& user, const std::string& exportFile,
              const std::string& generation, const std::string& before, const std::string& after) {
    JournalRun run;
    run.file = JoinPath(JournalDir(dir.Dir()), name);
    run.time = time;
    run.user = user;
    run.filter = "/filter/wasser.xfl";
    run.exportFile = exportFile;
    run.charts = {{chart, generation, Fingerprint(before), {Fingerprint(after)}}};
    run.finished = true;
    ASSERT_TRUE(SaveJournalRun(run));
  }

  ScratchDir dir;
  FakeMessages messages;
  std::string chart, first, second, third, firstGen, secondGen;
};

TEST_F(ChartHistoryFixture, ListsTheGenerationsNewestFirstWithTheRunsTheJournalKnows) {
  // A generation the journal does not name (kept by an undo, or a journal lost).
  const std::string unnamed = KeepGeneration(chart, ChartBytes(DailyData(1)));
  // A damaged journal file tells nothing and stops nothing.
  WriteRaw(JoinPath(JournalDir(dir.Dir()), "20240316-000000-000-C.jnl"), "QUINTREL-JOURNAL 2\r\nkaputt");

  // Three entries are expected: the unnamed generation and the two recorded ones. The damaged
  // journal file adds nothing and does not stop the listing. The unnamed generation was kept last,
  // so it comes first.
  const std::vector<ChartGeneration> list = ListGenerations(chart, dir.Dir());
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].path, unnamed);
  EXPECT_FALSE(list[0].knownRun);
  EXPECT_EQ(list[0].values, 1);

  EXPECT_EQ(list[1].path, secondGen);
  EXPECT_EQ(list[1].values, 5);
  EXPECT_EQ(list[1].user, "Meier");
  EXPECT_EQ(list[1].exportFile, "/export/lauf2.csv");
  EXPECT_EQ(list[1].runTime, "15.03.2024 08:15:00");
  EXPECT_EQ(list[2].path, firstGen);
  EXPECT_EQ(list[2].values, 3);
  EXPECT_EQ(list[2].user, "Berger");
  // Every time is expected in the form "14.03.2024 08:15:00", which is 19 characters long.
  for (const ChartGeneration& g : list) {
    EXPECT_FALSE(g.damaged) << g.name;
    EXPECT_EQ(g.time.size(), 19u) << g.name;
  }
  // Without a journal the generations are still listed.
  const std::vector<ChartGeneration> bare = ListGenerations(chart, "");
  ASSERT_EQ(bare.size(), 3u);
  EXPECT_FALSE(bare[1].knownRun);
}

TEST_F(ChartHistoryFixture, AGenerationNotAsTheJournalRecordedItOrNoChartIsDamaged) {
  // The oldest generation now differs by one byte from the content whose fingerprint the journal
  // recorded. The newer one is no chart at all. Each is expected to be listed as damaged rather
  // than dropped.
  WriteRaw(firstGen, first + "x");
  WriteRaw(secondGen, "keine Karte\r\n");
  const std::vector<ChartGeneration> list = ListGenerations(chart, dir.Dir());
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(list[0].damaged);
  EXPECT_TRUE(list[1].damaged);
  // A damaged generation shows a text in the values column instead of a count.
  EXPECT_EQ(ColumnsOf(list[0]).values, Ansi("beschädigt"));

  GenerationChange change;
  // The outcome starts as Restored, so the check below proves that PlanRestore wrote
  // GenerationDamaged into it.
  RestoreOutcome outcome = RestoreOutcome::Restored;
  EXPECT_FALSE(PlanRestore(chart, list[1], change, outcome));
  EXPECT_EQ(outcome, RestoreOutcome::GenerationDamaged);
  EXPECT_EQ(RestoreGeneration(dir.Dir(), chart, list[1], "Berger").outcome, RestoreOutcome::GenerationDamaged);
  // Neither the plan nor the refused restore has touched the chart.
  EXPECT_EQ(ReadRaw(chart), third);
}

TEST_F(ChartHistoryFixture, RestoreIsJournalledAndTheUndoGivesTheChartBackByteForByte) {
  std::vector<ChartGeneration> list = ListGenerations(chart, dir.Dir());
  ASSERT_EQ(list.size(), 2u);
  const ChartGeneration oldest = list[1];
  GenerationChange planned;
  RestoreOutcome outcome = RestoreOutcome::NoChart;
  // Restoring the 3-value generation over today's 6 values is planned as 3 removed values and none
  // added. This means the 3 older lines are all still in today's chart.
  ASSERT_TRUE(PlanRestore(chart, oldest, planned, outcome));
  EXPECT_EQ(outcome, RestoreOutcome::Restored);
  EXPECT_EQ(planned.removed.size(), 3u);
  EXPECT_TRUE(planned.added.empty());

  // The user name is given with spaces around it. The journal, the list and the undo all expect it
  // trimmed to "Schulz".
  const RestoreResult r = RestoreGeneration(dir.Dir(), chart, oldest, " Schulz ");
  ASSERT_EQ(r.outcome, RestoreOutcome::Restored);
  EXPECT_TRUE(r.historyKept);
  EXPECT_TRUE(r.journalKept);
  EXPECT_EQ(r.valuesBefore, 6);
  EXPECT_EQ(r.valuesAfter, 3);
  EXPECT_EQ(ReadRaw(chart), first);
  // The backup holds the 6-value content that was replaced, and the chart holds the 3-value
  // generation again.
  EXPECT_EQ(ReadRaw(BackupName(chart)), third) << "backed up as a transfer backs it up";
  EXPECT_FALSE(Exists(Utf8(LockFileName(chart)))) << "the lock is let go";

  // The content replaced is the newest generation, and the list names the restore.
  list = ListGenerations(chart, dir.Dir());
  // The restore kept the content it replaced as a new generation, so there are now three, and the
  // newest holds the 6-value content.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(ReadRaw(list[0].path), third);
  EXPECT_TRUE(list[0].restore);
  EXPECT_EQ(list[0].user, "Schulz");
  EXPECT_EQ(ColumnsOf(list[0]).exportFile, "(Wiederherstellung)");

  // The journal holds it as a run without filter and export file; the undo takes it back.
  UndoPlan plan = PlanUndo(dir.Dir());
  ASSERT_EQ(plan.state, UndoState::Ready);
  EXPECT_EQ(plan.run.file, r.journalFile);
  EXPECT_EQ(plan.run.user, "Schulz");
  EXPECT_EQ(plan.run.filter, "");
  EXPECT_EQ(plan.run.exportFile, "");
  ASSERT_EQ(plan.items.size(), 1u);
  EXPECT_EQ(plan.items[0].action, UndoAction::Restore);
  // The undo names what it takes back: a restore, without export and filter lines.
  EXPECT_EQ(UndoQuestion(plan).rfind(Ansi("Wiederherstellung vom ") + plan.run.time, 0), 0u) << UndoQuestion(plan);
  const std::vector<std::string> undoLog = RunUndo(plan, "Schulz", "Stand war richtig");
  ASSERT_GE(undoLog.size(), 3u);
  // The undo log's second and third lines name the restore with its user, then the reason given to
  // RunUndo.
  EXPECT_EQ(undoLog[1], Ansi(" Wiederherstellung vom ") + plan.run.time + Ansi(" (Schulz) rückgängig gemacht"));
  EXPECT_EQ(undoLog[2], " Grund: Stand war richtig");
  // Undoing the restore brings back the 6-value content byte for byte.
  EXPECT_EQ(ReadRaw(chart), third);

  // The audit trail holds the restore and its undo.
  const std::vector<AuditEvent> events = ReadAuditEvents(dir.Dir());
  ASSERT_GE(events.size(), 2u);
  // The restore is the second-to-last event and its undo is the last.
  const AuditEvent& restored = events[events.size() - 2];
  EXPECT_EQ(restored.kind, Ansi("Wiederherstellung"));
  EXPECT_EQ(restored.user, "Schulz");
  ASSERT_EQ(restored.charts.size(), 1u);
  EXPECT_EQ(events.back().kind, Ansi("Rückgängig"));
  EXPECT_EQ(events.back().reason, "Stand war richtig");
}

TEST_F(ChartHistoryFixture, ARestoreIsRefusedWithoutChangingAnything) {
  const std::vector<ChartGeneration> list = ListGenerations(chart, dir.Dir());
  ASSERT_EQ(list.size(), 2u);
  // Counts the entries in the journal folder, so the end of the test can prove that no refusal
  // left a journal behind.
  const auto journals = [&] { return std::distance(fs::directory_iterator(JournalDir(dir.Dir())), fs::directory_iterator()); };
  const auto journalsBefore = journals();

  // A lock file already present counts as another user's lock. Both the plan and the restore must
  // refuse because of it, and neither may remove it.
  WriteRaw(Utf8(LockFileName(chart)), "Locked\r\n");
  GenerationChange change;
  RestoreOutcome planned = RestoreOutcome::Restored;
  EXPECT_FALSE(PlanRestore(chart, list[1], change, planned));
  EXPECT_EQ(planned, RestoreOutcome::Locked);
  EXPECT_EQ(RestoreGeneration(dir.Dir(), chart, list[1], "Berger").outcome, RestoreOutcome::Locked);
  EXPECT_TRUE(Exists(Utf8(LockFileName(chart)))) << "another user's lock stays";
  fs::remove(U8Path(Utf8(LockFileName(chart))));

  EXPECT_EQ(RestoreGeneration(dir.Dir(), dir / "fehlt.mwk", list[1], "Berger").outcome, RestoreOutcome::NoChart);
  WriteRaw(dir / "text.mwk", "kein Abschnitt\r\n");
  // A file that exists but is no chart counts as no chart, the same as a missing file, and no lock
  // is left on it.
  EXPECT_EQ(RestoreGeneration(dir.Dir(), dir / "text.mwk", list[1], "Berger").outcome, RestoreOutcome::NoChart);
  EXPECT_FALSE(Exists(Utf8(LockFileName(dir / "text.mwk"))));

  // The chart holds that content already: nothing to write.
  WriteRaw(chart, second);
  // list[0] is the 5-value generation, and the chart was just given that same content. The restore
  // writes nothing and keeps no new generation, so the list stays at two.
  const RestoreResult same = RestoreGeneration(dir.Dir(), chart, list[0], "Berger");
  EXPECT_EQ(same.outcome, RestoreOutcome::AlreadyThere);
  EXPECT_EQ(ListGenerations(chart, dir.Dir()).size(), 2u);

  EXPECT_EQ(ReadRaw(chart), second);
  EXPECT_EQ(journals(), journalsBefore) << "a refused restore is no run";
  // Each refusal that changes nothing carries the same warning text. AlreadyThere is left out
  // because it is not treated as a refusal here.
  for (RestoreOutcome o : {RestoreOutcome::Locked, RestoreOutcome::NoChart, RestoreOutcome::GenerationDamaged,
                           RestoreOutcome::WriteFailed})
    EXPECT_NE(RestoreRefusal(o).find(Ansi("Nicht zurückgesetzt!")), std::string::npos);
}

TEST(GenerationCompare, ValuesAreTheSameByValueTimeOriginAfterTheUserAndRemark) {
  // The origin field reads "user / export file". The cases show that only the file part of the
  // origin, the value, the time and the remark decide whether two lines are the same value.
  const std::string a = DataLine("24,5", "05.03.24  08:05", "Berger / lauf.csv");
  const std::string aOtherUser = DataLine("24,5", "05.03.24  08:05", "Meier / lauf.csv");
  const std::string aOtherFile = DataLine("24,5", "05.03.24  08:05", "Berger / lauf2.csv");
  const std::string aRemark = DataLine("24,5", "05.03.24  08:05", "Berger / lauf.csv", "gespült");
  const std::string b = DataLine("25,0", "06.03.24  08:05", "Berger / lauf.csv");
  struct Case {
    const char* what;
    std::vector<std::string> generation, today, added, removed;
  } cases[] = {
      {"equal", {a, b}, {a, b}, {}, {}},
      {"one added", {a}, {a, b}, {b}, {}},
      {"one removed", {a, b}, {b}, {}, {a}},
      {"another user, same file", {a}, {aOtherUser}, {}, {}},
      {"another export file", {a}, {aOtherFile}, {aOtherFile}, {a}},
      {"a remark makes another value", {a}, {aRemark}, {aRemark}, {a}},
      {"a value twice is counted twice", {a}, {a, a}, {a}, {}},
      {"order does not count", {b, a}, {a, b}, {}, {}},
  };
  // Lines are compared as a multiset. A line present twice today but once in the generation counts
  // as one added, and order plays no part.
  for (const Case& c : cases) {
    const GenerationChange change = CompareLines(c.generation, c.today);
    EXPECT_EQ(change.added, c.added) << c.what;
    EXPECT_EQ(change.removed, c.removed) << c.what;
  }
  // The double space between date and time becomes a single one. The remark is joined to the
  // origin with "; ".
  EXPECT_EQ(ValueText(aRemark), "Wert 24,5 vom 05.03.24 08:05");
  EXPECT_EQ(ValueOrigin(aRemark), "Berger / lauf.csv; gespült");
}

TEST(GenerationNames, TimeFromTheNameAndTheGenerationByNumberOrName) {
  // The time is read from the name's date, hour, minute and second parts. A "~2" suffix is
  // ignored, and a name without that pattern gives an empty string.
  EXPECT_EQ(GenerationTime("20240314-081502-123.mwk"), "14.03.2024 08:15:02");
  EXPECT_EQ(GenerationTime("20240314-081502-123~2.mwk"), "14.03.2024 08:15:02");
  EXPECT_EQ(GenerationTime("kaputt.mwk"), "");
  std::vector<ChartGeneration> list(3);
  list[0].name = "20240316-000000-000.mwk";
  list[1].name = "20240315-000000-000.mwk";
  list[2].name = "20240314-000000-000.mwk";
  const std::pair<const char*, int> cases[] = {
      {"1", 0}, {"3", 2}, {" 2 ", 1}, {"0", -1}, {"4", -1}, {"99999999999", -1}, {"", -1},
      {"20240315-000000-000.mwk", 1}, {"/irgendwo/20240314-000000-000.mwk", 2}, {"20240317-000000-000.mwk", -1},
  };
  // A generation is picked by its 1-based place in the list, with spaces allowed around the
  // number, or by its file name, with any folder part ignored. Zero, a place past the end, a
  // number too large to hold, an empty text or an unknown name all give -1.
  for (const auto& [which, index] : cases) EXPECT_EQ(FindGeneration(list, which), index) << which;
}

} // namespace
