// The journal of runs and the undo's judgement of each chart, without a transfer:
// a journal that is not exactly as written is never used, a run that changed no
// chart is passed over, and a chart is only restored when it holds what the run
// wrote and its earlier content is intact in the history.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/audit_trail.h"
#include "app/transfer_journal.h"
#include "app/undo_transfer.h"
#include "chart/chart_history.h"
#include "chart/transfer_log.h"
#include "core/cp1252.h"
#include "core/file_bytes.h"
#include "core/file_objects.h"
#include "core/locks.h"
#include "core/paths.h"
#include "support/fake_messages.h"
#include "support/scratch_dir.h"

using namespace quintrel;
using namespace quintrel::test;
namespace fs = std::filesystem;

namespace {

JournalRun SampleRun(const std::string& file) {
  JournalRun r;
  r.file = file;
  r.time = "14.03.2024 08:15:00";
  r.user = Ansi("Dr. Anna Berger");
  r.filter = Ansi("/labor/filter/wässer.xfl");
  r.exportFile = "/labor/export/lauf.csv";
  r.charts = {{"/k/a.mwk", "/k/.quintrel-verlauf/a.mwk/1.mwk", "10-00", {"11-aa", "12-bb"}},
              {"/k/b.mwk", "", "20-00", {"21-cc"}}};
  r.finished = true;
  return r;
}

// The records of a journal text: its check-sum lines.
std::size_t RecordCount(const std::string& text) {
  std::size_t n = 0;
  for (std::size_t p = 0; (p = text.find("\r\nPruefsumme=", p)) != std::string::npos; ++p) ++n;
  return n;
}

TEST(TransferJournal, ReadsBackWhatItWroteAndTakesAChangedByteForDamageOrACutOff) {
  const JournalRun run = SampleRun("x.jnl");
  const std::string text = JournalText(run);
  EXPECT_EQ(RecordCount(text), 4u) << "head, a chart each, closing";
  JournalRun back;
  back.file = "x.jnl";
  ASSERT_TRUE(ParseJournal(text, back));
  EXPECT_EQ(JournalText(back), text);
  EXPECT_EQ(back.charts[0].written, (std::vector<std::string>{"11-aa", "12-bb"}));
  EXPECT_EQ(back.charts[1].generation, "");

  // A changed byte is refused, except in the closing record, whose loss reads as a
  // run cut off before its end: never as a different run.
  const std::size_t closing = text.rfind("Abgeschlossen=");
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string damaged = text;
    damaged[i] = static_cast<char>(damaged[i] ^ 0x04);
    const bool read = ParseJournal(damaged, back);
    EXPECT_EQ(read, i >= closing) << "byte " << i;
    if (read) {
      EXPECT_FALSE(back.finished) << "byte " << i;
      EXPECT_EQ(back.charts.size(), 2u) << "byte " << i;
    }
  }
  for (std::size_t n : {std::size_t{0}, text.find("Karte=") - 1})
    EXPECT_FALSE(ParseJournal(text.substr(0, n), back)) << "cut at " << n;
}

TEST(TransferJournal, TheLastRunThatChangedAChartCountsAndADamagedOneStopsTheSearch) {
  ScratchDir dir;
  const std::string jd = JournalDir(dir.Dir());
  JournalRun found;
  EXPECT_EQ(LastJournalRun(dir.Dir(), found), JournalFind::None);

  ASSERT_TRUE(SaveJournalRun(SampleRun(JoinPath(jd, "20240314-081500-000-A.jnl"))));
  JournalRun empty = SampleRun(JoinPath(jd, "20240314-091500-000-B.jnl"));
  empty.charts.clear();
  ASSERT_TRUE(SaveJournalRun(empty));
  ASSERT_EQ(LastJournalRun(dir.Dir(), found), JournalFind::Found);
  EXPECT_EQ(found.file, JoinPath(jd, "20240314-081500-000-A.jnl"));

  WriteRaw(JoinPath(jd, "20240314-101500-000-C.jnl"), "QUINTREL-JOURNAL 1\r\nZeit=kaputt\r\n");
  WriteRaw(JoinPath(jd, "notizen.txt"), "kein Journal");
  EXPECT_EQ(LastJournalRun(dir.Dir(), found), JournalFind::Damaged);
  EXPECT_EQ(found.file, JoinPath(jd, "20240314-101500-000-C.jnl"));
}

TEST(TransferJournal, SinkRecordsChangedChartsOnlyAndForgetsAFailedWrite) {
  ScratchDir dir;
  JournalSink sink(dir.Dir(), "  Berger ", "f.xfl", "e.csv");
  sink.ChartReplacing("/k/same.mwk", "alt", "alt", Fingerprint("alt"), Fingerprint("alt"), "");
  sink.ChartReplaced("/k/same.mwk", true);
  EXPECT_TRUE(sink.Run().charts.empty()) << "a rewrite with the same bytes";

  sink.ChartReplacing("/k/a.mwk", "alt", "neu", Fingerprint("alt"), Fingerprint("neu"), "/gen/a");
  sink.ChartReplaced("/k/a.mwk", true);
  sink.ChartReplacing("/k/a.mwk", "neu", "neuer", Fingerprint("neu"), Fingerprint("neuer"), "/gen/a2");
  sink.ChartReplaced("/k/a.mwk", false);  // the second write failed
  sink.ChartReplacing("/k/b.mwk", "b", "b2", Fingerprint("b"), Fingerprint("b2"), "/gen/b");
  sink.ChartReplaced("/k/b.mwk", false);  // a failed first write leaves no record
  ASSERT_EQ(sink.Run().charts.size(), 1u);
  const JournalChart& a = sink.Run().charts[0];
  EXPECT_EQ(a.generation, "/gen/a");
  EXPECT_EQ(a.generationPrint, Fingerprint("alt"));
  EXPECT_EQ(a.written, std::vector<std::string>{Fingerprint("neu")});
  EXPECT_EQ(sink.Run().user, "Berger");

  TransferLog log;
  sink.RunDone(log);
  EXPECT_TRUE(log.Empty());
  JournalRun saved;
  ASSERT_EQ(LastJournalRun(dir.Dir(), saved), JournalFind::Found);
  EXPECT_TRUE(saved.finished);
  EXPECT_EQ(JournalText(saved), JournalText(sink.Run()));

  // A program directory that cannot take the journal, nor the audit trail beside
  // it: the log says so.
  JournalSink lost(dir.File("fehlt/auch"), "B", "f", "e");
  lost.ChartReplacing("/k/a.mwk", "alt", "neu", Fingerprint("alt"), Fingerprint("neu"), "/gen/a");
  TransferLog log2;
  lost.RunDone(log2);
  EXPECT_EQ(log2.Lines(), (std::vector<std::string>{" " + LogNoJournal(), " " + LogNoAudit()}));
}

TEST(TransferJournal, ARunAppendsOneRecordPerChartAndACutOffRecordNeverHappened) {
  // The sink appends a record per replacement and closes the file at the end: the
  // file grows by a record per chart, never by the run so far.
  ScratchDir dir;
  JournalSink sink(dir.Dir(), "Berger", "f.xfl", "e.csv");
  auto bytes = [&] {
    std::string b;
    EXPECT_TRUE(ReadFileBytes(sink.Run().file, b, kShareShared));
    return b;
  };
  std::vector<std::size_t> growth;
  for (const char* chart : {"/k/a.mwk", "/k/b.mwk", "/k/c.mwk", "/k/d.mwk"}) {
    const std::size_t before = growth.empty() ? 0 : bytes().size();
    sink.ChartReplacing(chart, "alt", "neu", Fingerprint("alt"), Fingerprint("neu"), "/gen/x");
    sink.ChartReplaced(chart, true);
    growth.push_back(bytes().size() - before);
  }
  EXPECT_EQ(growth[2], growth[3]) << "each record holds its chart only";
  EXPECT_EQ(RecordCount(bytes()), 5u);
  JournalRun saved;
  ASSERT_EQ(LastJournalRun(dir.Dir(), saved), JournalFind::Found);
  EXPECT_EQ(saved.charts.size(), 4u);
  EXPECT_FALSE(saved.finished);
  TransferLog log;
  sink.RunDone(log);
  const std::string text = bytes();
  EXPECT_EQ(RecordCount(text), 6u);
  ASSERT_EQ(LastJournalRun(dir.Dir(), saved), JournalFind::Found);
  EXPECT_TRUE(saved.finished);
  EXPECT_EQ(JournalText(saved), JournalText(sink.Run()));

  // Cut anywhere in a chart's record, the run holds the charts before it; torn
  // (a byte of it lost), the same.
  const std::size_t d = text.find("Karte=/k/d.mwk");
  const std::size_t closing = text.find("Abgeschlossen=");
  JournalRun back;
  for (std::size_t n = d; n < closing; n += 7) {
    ASSERT_TRUE(ParseJournal(text.substr(0, n), back)) << "cut at " << n;
    EXPECT_EQ(back.charts.size(), 3u) << "cut at " << n;
    std::string torn = text.substr(0, closing);
    torn[n] = '\0';
    ASSERT_TRUE(ParseJournal(torn, back)) << "torn at " << n;
    EXPECT_EQ(back.charts.size(), 3u) << "torn at " << n;
  }
  // A damaged record before the closing one is damage, not a cut-off.
  std::string damaged = text;
  damaged[d + 8] = 'x';
  EXPECT_FALSE(ParseJournal(damaged, back));
  // Something before the head is no journal.
  EXPECT_FALSE(ParseJournal("x" + text, back));
}

// A journal of the earlier form, each record the whole run so far.
std::string WholeRunRecord(const std::vector<std::string>& lines) {
  std::string body = "QUINTREL-JOURNAL 1\r\n";
  for (const std::string& l : lines) body += l + "\r\n";
  return body + "Pruefsumme=" + Fingerprint(body) + "\r\n";
}

TEST(TransferJournal, JournalsOfTheEarlierFormAreStillRead) {
  const std::vector<std::string> head = {"Zeit=14.03.2024 08:15:00", "Benutzer=Berger", "Filter=f.xfl",
                                         "Export=e.csv"};
  std::vector<std::string> first = head, second = head;
  for (auto* lines : {&first, &second})
    for (const char* l : {"Karte=/k/a.mwk", "Vorher=/gen/a", "VorherPruefwert=10-00", "Geschrieben=11-aa"})
      lines->push_back(l);
  for (const char* l : {"Karte=/k/b.mwk", "Vorher=", "VorherPruefwert=20-00", "Geschrieben=21-cc"})
    second.push_back(l);
  const std::string text = WholeRunRecord(first) + WholeRunRecord(second);
  const std::string third = WholeRunRecord(second);
  JournalRun back;
  // The last complete record holds; one cut off by a crash never happened.
  for (std::size_t n : {std::size_t{0}, std::size_t{20}, third.size() - 1}) {
    ASSERT_TRUE(ParseJournal(text + third.substr(0, n), back)) << "cut at " << n;
    ASSERT_EQ(back.charts.size(), 2u);
    EXPECT_EQ(back.charts[0].written, std::vector<std::string>{"11-aa"});
    EXPECT_EQ(back.charts[1].generationPrint, "20-00");
    EXPECT_FALSE(back.finished);
  }
  std::vector<std::string> done = second;
  done.push_back("Abgeschlossen=ja");
  ASSERT_TRUE(ParseJournal(WholeRunRecord(done), back));
  EXPECT_TRUE(back.finished);
  EXPECT_EQ(back.user, "Berger");
  std::string damaged = WholeRunRecord(done);
  damaged[30] = static_cast<char>(damaged[30] ^ 0x04);
  EXPECT_FALSE(ParseJournal(damaged, back));

  // Undone, it is written again in the current form.
  ScratchDir dir;
  JournalRun run = back;
  ASSERT_TRUE(ParseJournal(WholeRunRecord(done), run));
  run.file = JoinPath(JournalDir(dir.Dir()), "20240314-081500-000-A.jnl");
  run.undone = "14.03.2024 09:00:00 (Berger)";
  ASSERT_TRUE(SaveJournalRun(run));
  JournalRun found;
  ASSERT_EQ(LastJournalRun(dir.Dir(), found), JournalFind::Found);
  EXPECT_EQ(found.undone, run.undone);
  EXPECT_EQ(ReadRaw(run.file).rfind("QUINTREL-JOURNAL 2\r\n", 0), 0u);
}

TEST(TransferJournal, ChartsReplacedTogetherAreRecordedWithOneWriteAndWithdrawnOneByOne) {
  ScratchDir dir;
  JournalSink sink(dir.Dir(), "Berger", "f.xfl", "e.csv");
  auto records = [&] {
    std::string bytes;
    if (!ReadFileBytes(sink.Run().file, bytes, kShareShared)) return std::size_t{0};
    return RecordCount(bytes);
  };
  sink.ChartReplacing("/k/a.mwk", "a", "a2", Fingerprint("a"), Fingerprint("a2"), "/gen/a");
  sink.ChartReplaced("/k/a.mwk", true);
  EXPECT_EQ(records(), 2u);

  // Held: nothing is saved until the records are let go, then both.
  sink.HoldRecords();
  sink.ChartReplacing("/k/b.mwk", "b", "b2", Fingerprint("b"), Fingerprint("b2"), "/gen/b");
  sink.ChartReplacing("/k/a.mwk", "a2", "a3", Fingerprint("a2"), Fingerprint("a3"), "/gen/a2");
  EXPECT_EQ(records(), 2u);
  sink.ReleaseRecords();
  EXPECT_EQ(records(), 4u);
  JournalRun saved;
  ASSERT_EQ(LastJournalRun(dir.Dir(), saved), JournalFind::Found);
  ASSERT_EQ(saved.charts.size(), 2u);
  EXPECT_EQ(saved.charts[0].written, (std::vector<std::string>{Fingerprint("a2"), Fingerprint("a3")}));

  // Each failed write takes back its own chart's part, whatever came after it.
  sink.ChartReplaced("/k/b.mwk", false);
  sink.ChartReplaced("/k/a.mwk", false);
  ASSERT_EQ(sink.Run().charts.size(), 1u);
  EXPECT_EQ(sink.Run().charts[0].chart, "/k/a.mwk");
  EXPECT_EQ(sink.Run().charts[0].written, std::vector<std::string>{Fingerprint("a2")});
  ASSERT_EQ(LastJournalRun(dir.Dir(), saved), JournalFind::Found);
  EXPECT_EQ(JournalText(saved), JournalText(sink.Run()));

  // Held without a record to save: nothing is written.
  sink.HoldRecords();
  sink.ChartReplacing("/k/c.mwk", "c", "c", Fingerprint("c"), Fingerprint("c"), "");
  const std::size_t before = records();
  sink.ReleaseRecords();
  EXPECT_EQ(records(), before);
  sink.ChartReplaced("/k/c.mwk", true);
  EXPECT_EQ(sink.Run().charts.size(), 1u);
}

// The run's audit event: the values of every entry, two entries of one chart as one
// chart, what the log says was left out or held, and the export's digest.
TEST(TransferJournal, SinkWritesTheRunsAuditEventWithEveryValue) {
  ScratchDir dir;
  JournalSink sink(dir.Dir(), " Berger ", "/f/wasser.xfl", "/e/lauf.csv");
  sink.ExportRead(std::string(64, 'd'));
  ASSERT_TRUE(sink.KeepsNewValues());
  std::string many;
  for (int i = 0; i < 3000; ++i) many += std::to_string(i) + "^05.03.24  08:05^^\n";
  sink.ChartReplacing("/k/a.mwk", "alt", "neu", Fingerprint("alt"), Fingerprint("neu"), "/gen/a");
  sink.ChartReplaced("/k/a.mwk", true);
  sink.ValuesWritten("/k/a.mwk", many);
  sink.ValuesWritten("/k/b.mwk", "7,5^06.03.24  09:00^^Charge 4\n");
  sink.ValuesWritten("/k/a.mwk", "3000^07.03.24  10:00^^\n");
  TransferLog log;
  log.Add("  F  ---> /k/b.mwk");
  log.BeginEntry("/k/b.mwk");
  const std::vector<std::string> leftOut = {"Wert 2500 vom 06.03.24 10:00"};
  // As the preview's choice reaches the log.
  const_cast<LogEntryInfo&>(log.Entries().back()).leftOut = leftOut;
  sink.RunDone(log);
  EXPECT_TRUE(log.Lines().size() == 1) << ::testing::PrintToString(log.Lines());

  const std::vector<AuditEvent> events = ReadAuditEvents(dir.Dir());
  ASSERT_EQ(events.size(), 1u);
  const AuditEvent& e = events[0];
  EXPECT_EQ(e.user, "Berger");
  EXPECT_EQ(e.exportSha256, std::string(64, 'd'));
  EXPECT_EQ(e.journal, ExtractName(sink.Run().file));
  ASSERT_EQ(e.charts.size(), 2u);
  EXPECT_EQ(e.charts[0].chart, "/k/a.mwk");
  ASSERT_EQ(e.charts[0].taken.size(), 3001u);
  EXPECT_EQ(e.charts[0].taken[2999], "Wert 2999 vom 05.03.24 08:05");
  EXPECT_EQ(e.charts[0].taken[3000], "Wert 3000 vom 07.03.24 10:00");
  EXPECT_EQ(e.charts[1].taken, std::vector<std::string>{"Wert 7,5 vom 06.03.24 09:00"});
  EXPECT_EQ(e.charts[1].leftOut, leftOut);
  for (const auto& f : fs::directory_iterator(JournalDir(dir.Dir())))
    EXPECT_NE(f.path().extension(), ".tmp") << "the temporary file is gone";

  // A run that changed nothing and left nothing out has no event.
  JournalSink idle(dir.Dir(), "B", "f", "e");
  TransferLog idleLog;
  idle.RunDone(idleLog);
  EXPECT_EQ(ReadAuditEvents(dir.Dir()).size(), 1u);
}

TEST(Fingerprint, TellsContentsApartAndStillReadsTheOlderForm) {
  EXPECT_TRUE(MatchesFingerprint("alt", Fingerprint("alt")));
  EXPECT_FALSE(MatchesFingerprint("alT", Fingerprint("alt")));
  EXPECT_NE(Fingerprint(std::string(64, 'a')), Fingerprint(std::string(63, 'a') + "b"));
  EXPECT_NE(Fingerprint(std::string(64, 'a') + "b"), Fingerprint(std::string(64, 'a') + "c"));
  // Journals of earlier versions: FNV-1a with "-".
  EXPECT_TRUE(MatchesFingerprint("", "0-cbf29ce484222325"));
  EXPECT_TRUE(MatchesFingerprint("a", "1-af63dc4c8601ec8c"));
  EXPECT_FALSE(MatchesFingerprint("b", "1-af63dc4c8601ec8c"));
  EXPECT_FALSE(MatchesFingerprint("a", "2-af63dc4c8601ec8c"));
  EXPECT_FALSE(MatchesFingerprint("a", ""));
}

TEST(UndoJudgement, EachChartByWhatItHoldsAndWhatTheHistoryKept) {
  ScratchDir dir;
  FakeMessages messages;
  struct Case {
    const char* name;
    std::string now;          // the chart's content ("" = missing)
    bool keepGeneration;      // its content from before is in the history
    bool damageGeneration;
    bool lockedByOther;
    UndoAction planned, done;
  } cases[] = {
      {"restore.mwk", "neu", true, false, false, UndoAction::Restore, UndoAction::Restore},
      {"already.mwk", "alt", true, false, false, UndoAction::AlreadyBefore, UndoAction::AlreadyBefore},
      {"changed.mwk", "anders", true, false, false, UndoAction::ChangedSince, UndoAction::ChangedSince},
      {"nohistory.mwk", "neu", false, false, false, UndoAction::NoGeneration, UndoAction::NoGeneration},
      {"damaged.mwk", "neu", true, true, false, UndoAction::GenerationBad, UndoAction::GenerationBad},
      {"missing.mwk", "", true, false, false, UndoAction::NoAccess, UndoAction::NoAccess},
      {"locked.mwk", "neu", true, false, true, UndoAction::Restore, UndoAction::NoAccess},
  };
  JournalRun run = SampleRun(JournalDir(dir.Dir()) + "/20240314-081500-000-A.jnl");
  run.charts.clear();
  for (const Case& c : cases) {
    const std::string chart = dir.File(c.name);
    const std::string gen = c.keepGeneration ? KeepGeneration(chart, "alt") : "";
    if (c.damageGeneration) WriteRaw(gen, "alx");
    if (!c.now.empty()) WriteRaw(chart, c.now);
    if (c.lockedByOther) WriteRaw(Utf8(LockFileName(chart)), "Locked\r\n");
    run.charts.push_back({chart, gen, Fingerprint("alt"), {Fingerprint("zwischen"), Fingerprint("neu")}});
  }
  ASSERT_TRUE(SaveJournalRun(run));

  const UndoPlan plan = PlanUndo(dir.Dir());
  ASSERT_EQ(plan.state, UndoState::Ready);
  const std::vector<std::string> log = RunUndo(plan, "Berger");
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plan.items[i].action, c.planned);
    EXPECT_NE(std::find(log.begin(), log.end(), std::string(32, ' ') + UndoDoneText(c.done)), log.end());
    const std::string chart = dir.File(c.name);
    EXPECT_EQ(ReadRaw(chart), c.done == UndoAction::Restore ? "alt" : c.now);
    if (c.done == UndoAction::Restore) {
      // What the run wrote went into the history before it was replaced.
      EXPECT_EQ(ReadRaw(Generations(chart).back()), "neu");
      EXPECT_FALSE(FileExists(LockFileName(chart)));
    }
  }
  EXPECT_TRUE(FileExists(LockFileName(dir.File("locked.mwk")))) << "another user's lock stays";
  EXPECT_EQ(PlanUndo(dir.Dir()).state, UndoState::AlreadyUndone);
}

} // namespace
