// A whole run: the log byte for byte, several entries, showing the log, and charts
// that cannot or must not be written.
#include "transfer_harness.h"

#include <algorithm>

#include "chart/chart_history.h"
#include "chart/handover_values.h"
#include "core/file_backup.h"
#include "core/file_objects.h"
#include "core/locks.h"
#include "core/messages.h"
#include "core/paths.h"
#include "platform/platform.h"
#include "support/fake_log_view.h"

using namespace quintrel;
using namespace quintrel::test;

namespace {

class TransferRunTest : public TransferHarness {
protected:
  std::string Chart(const std::string& name, int entries = 3) {
    ChartLayout layout;
    layout.data = DailyData(entries);
    std::string p = Path(name);
    WriteChart(p, layout);
    return p;
  }
  // A symbolic link to target named name; "" where the system makes none.
  std::string LinkTo(const std::string& target, const std::string& name) {
    const std::string link = Path(name);
    std::error_code error;
    std::filesystem::create_symlink(target, link, error);
    return error ? std::string() : link;
  }
  // The value fields of a chart's data lines.
  std::vector<std::string> Values(const std::string& chart) const {
    std::vector<std::string> values;
    for (const auto& line : Data(chart)) values.push_back(line.substr(0, line.find('^')));
    return values;
  }
  test::FakeLogView view;
};

TEST_F(TransferRunTest, LogOfAWholeRunByteForByte) {
  std::string a = Chart("a.mwk");
  std::string b = Chart("b.spk");
  std::string big = Chart("gross.wfk", 3100);
  WriteEncodedLines(Path("fremd.mwk"), {"[HEAD]", "x"});
  Entry(1, " D", " C:WASSER*   ", "  " + a + "  ");
  Entry(2, "AA", "", b);
  Entry(3, " E", "", Path("fremd.mwk"));
  Entry(4, " F", "", big);
  Entry(5, " G", "", Path("fehlt.mwk"));
  Entry(6, " H", "", b);  // its only value came with entry 2 already
  HandOver({Ho("10.01.24  08:00", 1, "1.25", "R"), Ho("10.01.24  08:00", 2, "7"), Ho("11.01.24", 2, "8"),
            Ho("10.01.24  08:00", 6, "7"), Ho("12.01.40  08:00", 4, "3")});
  in.exportFile = Ansi("/daten/labor/März/messung.csv");

  TransferLog log = RunTransfer(in, &view);

  const std::string rule(60, '_');
  const std::vector<std::string> expected = {
      "",
      Ansi(" Export-Datei: /daten/labor/März/messung.csv"),
      rule,
      "",
      "  D  [  C:WASSER* ]   ---> " + a,
      Indented(Ansi("1 von 1 Werten übernommen")),
      " AA   ---> " + b,
      Indented(Ansi("2 von 2 Werten übernommen")),
      "  E   ---> " + Path("fremd.mwk"),
      Indented(Ansi("Keine ORV-Datei. Datenübernahme nicht möglich!")),
      "  F   ---> " + big,
      Indented(Ansi("Karte enthält >3000 Einträge. Folgekarte anlegen!")),
      Indented(Ansi("1 von 1 Werten übernommen")),
      "  G   ---> " + Path("fehlt.mwk"),
      Indented(Ansi("Kein Zugriff auf Kontrollkarte. Datenübernahme nicht möglich!")),
      "  H   ---> " + b,
      Indented(Ansi("Keine Werte übernommen")),
      rule,
  };
  EXPECT_EQ(log.Lines(), expected);
  ASSERT_EQ(view.shown.size(), 1u);
  EXPECT_EQ(view.shown[0], expected);
}

TEST_F(TransferRunTest, EveryChartRefusedStillGivesHeadAndClosingLines) {
  Entry(1, " D", "", Path("fehlt1.mwk"));
  Entry(2, " E", "", "");
  HandOver({});
  in.exportFile = "e.csv";
  DlgPos = 3;
  TransferLog log = RunTransfer(in, &view);
  ASSERT_EQ(view.positions, std::vector<int>{3});
  EXPECT_EQ(DlgPos, 0);
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"", " Export-Datei: e.csv", std::string(60, '_'), "",
                                                   "  D   ---> " + Path("fehlt1.mwk"), Indented(LogNoAccess()),
                                                   "  E   ---> ", Indented(LogNoAccess()),
                                                   std::string(60, '_')}));
}

TEST_F(TransferRunTest, FirstEmptyValueColumnEndsTheRun) {
  std::string a = Chart("a.mwk");
  Entry(1, " D", "", a);
  Entry(2, "  ", "", a);  // blank counts as empty
  Entry(3, " F", "", a);
  HandOver({Ho("10.01.24", 1, "1"), Ho("11.01.24", 3, "3")});
  TransferLog log = RunTransfer(in, &view);
  ASSERT_EQ(log.Lines().size(), 7u);
  EXPECT_EQ(log.Lines()[4], "  D   ---> " + a);
  EXPECT_EQ(Data(a).size(), 4u);
}

TEST_F(TransferRunTest, SecondEntryOnTheSameChartSeesTheFirstOnesValues) {
  std::string a = Chart("a.mwk", 1);
  Entry(1, " D", "", a);
  Entry(2, " E", " B:X", a);
  // Entry 2 repeats entry 1's value and adds a later and an earlier one.
  HandOver({Ho("05.01.24  08:00", 1, "5"), Ho("04.01.24  08:00", 2, "4"), Ho("05.01.24  08:00", 2, "5"),
            Ho("06.01.24  08:00", 2, "6")});
  TransferLog log = RunTransfer(in, &view);
  EXPECT_EQ(log.Lines()[5], Indented(Ansi("1 von 1 Werten übernommen")));
  EXPECT_EQ(log.Lines()[7], Indented(Ansi("2 von 3 Werten übernommen")));
  EXPECT_EQ(Values(a), (std::vector<std::string>{"1.0", "4", "5", "6"}));
}

// The bytes the row selection hands over are the run's values: the file it wrote is
// not read back (here it says otherwise, and then it is gone).
TEST_F(TransferRunTest, HandedOverTextIsUsedInsteadOfTheFile) {
  std::string a = Chart("a.mwk", 1);
  Entry(1, " D", "", a);
  HandOver({Ho("09.01.24  08:00", 1, "9")});
  HandOverValues values;
  values.TakeText(Ho("05.01.24  08:00", 1, "5") + "\r\n" + Ho("06.01.24  08:00", 1, "6") + "\r\n");
  in.handOverValues = &values;
  std::filesystem::remove(in.handOverFile);
  TransferLog log = RunTransfer(in, &view);
  EXPECT_EQ(log.Lines()[5], Indented(Ansi("2 von 2 Werten übernommen")));
  EXPECT_EQ(Values(a), (std::vector<std::string>{"1.0", "5", "6"}));
}

TEST_F(TransferRunTest, NextChartReadAheadIsReadAgainWhenTheEntryBeforeWroteItUnderAnotherName) {
  // The next entry's chart is read while the entry before is written; a link to
  // the same chart has a lock of its own, so that reading comes too early.
  std::string a = Chart("a.mwk", 1);
  const std::string link = LinkTo(a, "verweis.mwk");
  if (link.empty()) GTEST_SKIP() << "no symbolic links here";
  Entry(1, " D", "", a);
  Entry(2, " E", "", link);
  Entry(3, " F", "", a);
  HandOver({Ho("05.01.24  08:00", 1, "5"), Ho("06.01.24  08:00", 2, "6"), Ho("07.01.24  08:00", 3, "7")});
  TransferLog log = RunTransfer(in, &view);
  for (std::size_t line : {5u, 7u, 9u}) EXPECT_EQ(log.Lines()[line], Indented(Ansi("1 von 1 Werten übernommen")));
  EXPECT_EQ(Values(a), (std::vector<std::string>{"1.0", "5", "6", "7"}));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  for (const std::string& chart : {a, link}) EXPECT_FALSE(FileExists(LockFileName(chart)));
}

TEST_F(TransferRunTest, ChartsReadAheadAfterOneReadAgainAreLetGoAndReadAgainToo) {
  // Entry 2 names entry 1's chart under another name, so it is read again in its
  // turn; entry 3's chart, read ahead beside it, is let go and read again after it.
  std::string a = Chart("a.mwk", 1);
  std::string b = Chart("b.mwk", 1);
  const std::string link = LinkTo(a, "verweis.mwk");
  if (link.empty()) GTEST_SKIP() << "no symbolic links here";
  Entry(1, " D", "", a);
  Entry(2, " E", "", link);
  Entry(3, " F", "", b);
  Entry(4, " G", "", a);
  HandOver({Ho("05.01.24  08:00", 1, "5"), Ho("06.01.24  08:00", 2, "6"), Ho("07.01.24  08:00", 3, "7"),
            Ho("08.01.24  08:00", 4, "8")});
  TransferLog log = RunTransfer(in, &view);
  for (std::size_t line : {5u, 7u, 9u, 11u}) EXPECT_EQ(log.Lines()[line], Indented(Ansi("1 von 1 Werten übernommen")));
  EXPECT_EQ(Values(a), (std::vector<std::string>{"1.0", "5", "6", "8"}));
  EXPECT_EQ(Values(b), (std::vector<std::string>{"1.0", "7"}));
  for (const std::string& chart : {a, b, link}) EXPECT_FALSE(FileExists(LockFileName(chart)));
}

// The replacements of a run in their order; at a chart's ChartReplacing it may do
// what another program would.
struct ReplacementOrder : TransferSink {
  void ChartReplacing(const std::string& chart, const std::string&, const std::string&, const std::string&,
                      const std::string&, const std::string&) override {
    calls.push_back("replacing " + ExtractName(chart));
    if (atReplacing) atReplacing(chart);
  }
  void ChartReplaced(const std::string& chart, bool written) override {
    calls.push_back((written ? "replaced " : "kept ") + ExtractName(chart));
  }
  // Another program opens target exclusively just before its new content is written.
  void HoldWhenReplacing(const std::string& target, platform::FileHandle& held) {
    atReplacing = [target, &held](const std::string& chart) {
      if (chart == target) {
        ASSERT_EQ(platform::FileOpen(chart, platform::kAccessRead | kShareExclusive, held), 0);
      }
    };
  }
  void HoldRecords() override { calls.push_back("hold"); }
  void ReleaseRecords() override { calls.push_back("release"); }
  std::vector<std::string> calls;
  std::function<void(const std::string&)> atReplacing;
};

TEST_F(TransferRunTest, ChartsOfNeighbouringEntriesAreReplacedTogether) {
  // Entry 4 names entry 1's chart again: it is read once entry 1 let it go.
  std::string a = Chart("a.mwk", 1);
  std::string b = Chart("b.mwk", 1);
  std::string c = Chart("c.mwk", 1);
  const std::string charts[] = {a, b, c, a, b};
  for (int r = 1; r <= 5; ++r) Entry(r, " D", "", charts[r - 1]);
  HandOver({Ho("05.01.24  08:00", 1, "5"), Ho("06.01.24  08:00", 2, "6"), Ho("07.01.24  08:00", 3, "7"),
            Ho("08.01.24  08:00", 4, "8"), Ho("09.01.24  08:00", 5, "9")});
  ReplacementOrder order;
  in.sink = &order;
  TransferLog log = RunTransfer(in, &view);
  EXPECT_EQ(order.calls, (std::vector<std::string>{
                             "hold", "replacing a.mwk", "replacing b.mwk", "replacing c.mwk", "release",
                             "replaced a.mwk", "replaced b.mwk", "replaced c.mwk", "hold", "replacing a.mwk",
                             "replacing b.mwk", "release", "replaced a.mwk", "replaced b.mwk"}));
  for (int r = 1; r <= 5; ++r) {
    EXPECT_EQ(log.Lines()[static_cast<std::size_t>(2 + 2 * r)], "  D   ---> " + charts[r - 1]);
    EXPECT_EQ(log.Lines()[static_cast<std::size_t>(3 + 2 * r)], Indented(Ansi("1 von 1 Werten übernommen")));
  }
  EXPECT_EQ(Values(a), (std::vector<std::string>{"1.0", "5", "8"}));
  EXPECT_EQ(Values(b), (std::vector<std::string>{"1.0", "6", "9"}));
  EXPECT_EQ(Values(c), (std::vector<std::string>{"1.0", "7"}));
  for (const std::string& chart : {a, b, c}) EXPECT_FALSE(FileExists(LockFileName(chart)));
}

TEST_F(TransferRunTest, ChartsThatTakeNothingAreLeftAlone) {
  // Entries 2 and 4 take nothing: one in the middle of a group, one read in its turn
  // after a chart named twice. Their charts keep file, backup and history, and the
  // sink hears of no replacement; the log reads as for any entry.
  const std::string a = Chart("a.mwk", 1), b = Chart("b.mwk", 1), c = Chart("c.mwk", 1);
  const std::string charts[] = {a, b, c, a};
  for (int r = 1; r <= 4; ++r) Entry(r, " D", "", charts[r - 1]);
  // A first run without values writes the charts as the program does.
  HandOver({});
  RunTransfer(in, &view);
  HandOver({Ho("05.01.24  08:00", 1, "5"), Ho("07.01.24  08:00", 3, "7")});
  WriteEncodedLines(BackupName(b), {"alte Sicherung"});
  const std::string bBackup = ReadRaw(BackupName(b)), bBytes = ReadRaw(b);
  const std::size_t bGenerations = Generations(b).size(), aGenerations = Generations(a).size();
  platform::FileId before, after;
  ASSERT_TRUE(platform::FileIdentity(b, before));
  ReplacementOrder order;
  in.sink = &order;

  TransferLog log = RunTransfer(in, &view);

  EXPECT_EQ(order.calls, (std::vector<std::string>{"hold", "replacing a.mwk", "replacing c.mwk", "release",
                                                   "replaced a.mwk", "replaced c.mwk"}));
  const std::string lines[] = {"1 von 1 Werten übernommen", "Keine Werte übernommen", "1 von 1 Werten übernommen",
                               "Keine Werte übernommen"};
  for (int r = 1; r <= 4; ++r)
    EXPECT_EQ(log.Lines()[static_cast<std::size_t>(3 + 2 * r)], Indented(Ansi(lines[r - 1]))) << r;
  ASSERT_TRUE(platform::FileIdentity(b, after));
  EXPECT_TRUE(before == after) << "the chart was replaced";
  EXPECT_EQ(ReadRaw(b), bBytes);
  EXPECT_EQ(ReadRaw(BackupName(b)), bBackup);
  EXPECT_EQ(Generations(b).size(), bGenerations);
  EXPECT_EQ(Generations(a).size(), aGenerations + 1);
  EXPECT_EQ(Values(a), (std::vector<std::string>{"1.0", "5"}));
  for (const std::string& chart : {a, b, c}) EXPECT_FALSE(FileExists(LockFileName(chart)));
}

// The commit step: every chart announced to the sink is still as it was when the
// sink is asked to have its records on the disk, and none is replaced before.
struct RecordsBeforeCharts : TransferSink {
  // Compared by identity, not by its bytes: on Windows the chart the run holds
  // cannot be read meanwhile, and a replacement gives the name another file.
  void ChartReplacing(const std::string& chart, const std::string&, const std::string&,
                      const std::string&, const std::string&, const std::string&) override {
    platform::FileId id;
    if (!platform::FileIdentity(chart, id)) calls.push_back("no identity: " + ExtractName(chart));
    announced.emplace_back(chart, id);
  }
  void AwaitRecords() override {
    for (const auto& [chart, old] : announced) {
      platform::FileId now;
      if (!platform::FileIdentity(chart, now) || !(now == old))
        calls.push_back("replaced before its record: " + ExtractName(chart));
      awaited.push_back(chart);
    }
    announced.clear();
  }
  void ChartReplaced(const std::string& chart, bool written) override {
    if (written && std::find(awaited.begin(), awaited.end(), chart) == awaited.end())
      calls.push_back("replaced without waiting: " + ExtractName(chart));
  }
  std::vector<std::pair<std::string, platform::FileId>> announced;
  std::vector<std::string> awaited, calls;
};

TEST_F(TransferRunTest, EachChartIsReplacedOnlyOnceItsJournalRecordIsOnTheDisk) {
  const char* names[] = {"a.mwk", "b.mwk", "c.mwk", "d.mwk", "e.mwk", "f.mwk"};
  for (const TransferPipeline pipeline : {TransferPipeline{0, 1}, TransferPipeline{7, 4}}) {
    std::vector<std::string> hand;
    for (int r = 1; r <= 6; ++r) {
      Entry(r, " D", "", Chart(names[r - 1], 1));
      hand.push_back(Ho("0" + std::to_string(r) + ".02.24  08:00", r, "5"));
    }
    HandOver(hand);
    RecordsBeforeCharts sink;
    in.sink = &sink;
    RunTransfer(in, &view, pipeline);
    EXPECT_TRUE(sink.calls.empty()) << sink.calls.front();
    EXPECT_EQ(sink.awaited.size(), 6u);
  }
}

TEST_F(TransferRunTest, AtMostFourChartsAreReplacedTogether) {
  const std::vector<std::string> names = {"a.mwk", "b.mwk", "c.mwk", "d.mwk", "e.mwk", "f.mwk"};
  std::vector<std::string> charts;
  std::vector<std::string> values;
  for (int r = 1; r <= 6; ++r) {
    charts.push_back(Chart(names[static_cast<std::size_t>(r - 1)], 1));
    Entry(r, " D", "", charts.back());
    values.push_back(Ho("0" + std::to_string(r + 3) + ".01.24  08:00", r, std::to_string(r + 4)));
  }
  HandOver(values);
  ReplacementOrder order;
  in.sink = &order;
  TransferLog log = RunTransfer(in, &view);
  EXPECT_EQ(order.calls, (std::vector<std::string>{"hold", "replacing a.mwk", "replacing b.mwk", "replacing c.mwk",
                                                   "replacing d.mwk", "release", "replaced a.mwk", "replaced b.mwk",
                                                   "replaced c.mwk", "replaced d.mwk", "hold", "replacing e.mwk",
                                                   "replacing f.mwk", "release", "replaced e.mwk", "replaced f.mwk"}));
  for (int r = 1; r <= 6; ++r) {
    const std::string& chart = charts[static_cast<std::size_t>(r - 1)];
    EXPECT_EQ(log.Lines()[static_cast<std::size_t>(2 + 2 * r)], "  D   ---> " + chart);
    EXPECT_EQ(log.Lines()[static_cast<std::size_t>(3 + 2 * r)], Indented(Ansi("1 von 1 Werten übernommen")));
    EXPECT_EQ(Values(chart), (std::vector<std::string>{"1.0", std::to_string(r + 4)}));
    EXPECT_FALSE(FileExists(LockFileName(chart)));
  }
}

TEST_F(TransferRunTest, EachEntryOfAGroupKeepsItsOwnQcNotes) {
  // Each entry inserts a value of its own day before its chart's last one: the
  // note of each follows its own count line, wherever the notes were made.
  std::vector<std::string> charts;
  std::vector<std::string> values;
  for (int r = 1; r <= 6; ++r) {
    charts.push_back(Chart(std::string(1, static_cast<char>('a' + r - 1)) + ".mwk", 3));
    Entry(r, " D", "", charts.back());
    values.push_back(Ho("02.01.24  0" + std::to_string(r) + ":00", r, std::to_string(r + 4)));
  }
  HandOver(values);
  TransferLog log = RunTransfer(in, &view);
  for (int r = 1; r <= 6; ++r) {
    SCOPED_TRACE(r);
    const std::size_t at = static_cast<std::size_t>(3 * r + 1);
    ASSERT_GT(log.Lines().size(), at + 2);
    EXPECT_EQ(log.Lines()[at], "  D   ---> " + charts[static_cast<std::size_t>(r - 1)]);
    EXPECT_EQ(log.Lines()[at + 1], Indented(Ansi("1 von 1 Werten übernommen")));
    EXPECT_EQ(log.Lines()[at + 2], std::string(36, ' ') +
                                       Ansi("1 Wert vor dem letzten vorhandenen Eintrag eingefügt, "
                                            "frühestes Datum 02.01.24 0") +
                                       std::to_string(r) + ":00");
  }
}

TEST_F(TransferRunTest, EachOfTwoChartsReplacedTogetherFailsOnItsOwn) {
  // Another program takes hold of one of the two charts just before its new content
  // is written: that entry fails, the other one is written, and the log keeps the
  // order of the entries.
  for (bool firstFails : {true, false}) {
    SCOPED_TRACE(firstFails ? "the first chart fails" : "the second chart fails");
    messages.Clear();
    std::string a = Chart("a.mwk", 1);
    std::string b = Chart("b.mwk", 1);
    const std::string failing = firstFails ? a : b;
    Entry(1, " D", "", a);
    Entry(2, " E", "", b);
    HandOver({Ho("05.01.24  08:00", 1, "5"), Ho("06.01.24  08:00", 2, "6")});
    platform::FileHandle held = platform::kNoFile;
    ReplacementOrder order;
    order.HoldWhenReplacing(failing, held);
    in.sink = &order;
    const std::string before = ReadRaw(failing);
    TransferLog log = RunTransfer(in, &view);
    platform::FileClose(held);
    const std::string taken = Indented(Ansi("1 von 1 Werten übernommen"));
    const std::string failed =
        Indented(Ansi("Kontrollkarte konnte nicht geschrieben werden. Keine Werte übernommen!"));
    const std::vector<std::string> entries(log.Lines().begin() + 4, log.Lines().end() - 1);
    EXPECT_EQ(entries, (std::vector<std::string>{"  D   ---> " + a, firstFails ? failed : taken,
                                                 "  E   ---> " + b, firstFails ? taken : failed}));
    EXPECT_EQ(order.calls, (std::vector<std::string>{"hold", "replacing a.mwk", "replacing b.mwk", "release",
                                                     firstFails ? "kept a.mwk" : "replaced a.mwk",
                                                     firstFails ? "replaced b.mwk" : "kept b.mwk"}));
    EXPECT_EQ(ReadRaw(failing), before);
    EXPECT_EQ(Values(firstFails ? b : a), (std::vector<std::string>{"1.0", firstFails ? "6" : "5"}));
    ASSERT_EQ(messages.dialogs.size(), 1u);
    EXPECT_EQ(messages.LastText(), failing + ": Datei kann nicht geöffnet werden!");
    for (const std::string& chart : {a, b}) EXPECT_FALSE(FileExists(LockFileName(chart)));
    int temporary = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) temporary += e.path().extension() == ".tmp";
    EXPECT_EQ(temporary, 0);
  }
}

TEST_F(TransferRunTest, AChartInTheMiddleOfAGroupFailsAlone) {
  // The group's second chart is held by another program: the third one is still
  // synced and replaced.
  std::string a = Chart("a.mwk", 1);
  std::string b = Chart("b.mwk", 1);
  std::string c = Chart("c.mwk", 1);
  Entry(1, " D", "", a);
  Entry(2, " E", "", b);
  Entry(3, " F", "", c);
  HandOver({Ho("05.01.24  08:00", 1, "5"), Ho("06.01.24  08:00", 2, "6"), Ho("07.01.24  08:00", 3, "7")});
  platform::FileHandle held = platform::kNoFile;
  ReplacementOrder order;
  order.HoldWhenReplacing(b, held);
  in.sink = &order;
  const std::string before = ReadRaw(b);
  TransferLog log = RunTransfer(in, &view);
  platform::FileClose(held);
  const std::string taken = Indented(Ansi("1 von 1 Werten übernommen"));
  const std::vector<std::string> entries(log.Lines().begin() + 4, log.Lines().end() - 1);
  EXPECT_EQ(entries, (std::vector<std::string>{
                         "  D   ---> " + a, taken, "  E   ---> " + b,
                         Indented(Ansi("Kontrollkarte konnte nicht geschrieben werden. Keine Werte übernommen!")),
                         "  F   ---> " + c, taken}));
  EXPECT_EQ(order.calls, (std::vector<std::string>{"hold", "replacing a.mwk", "replacing b.mwk", "replacing c.mwk",
                                                   "release", "replaced a.mwk", "kept b.mwk", "replaced c.mwk"}));
  EXPECT_EQ(ReadRaw(b), before);
  EXPECT_EQ(Values(a), (std::vector<std::string>{"1.0", "5"}));
  EXPECT_EQ(Values(c), (std::vector<std::string>{"1.0", "7"}));
  for (const std::string& chart : {a, b, c}) EXPECT_FALSE(FileExists(LockFileName(chart)));
}

// Counts the file operations the lock takes, so a fault can be aimed at the rewrite.
int LockOperations(const std::string& dir) {
  std::string probe = dir + "/probe.mwk";
  platform::ClearFault();
  SetLock(probe);
  int n = platform::MutatingOpCount();
  ReleaseLock(probe);
  return n;
}

// The history folders of a chart, made beforehand so that keeping a generation
// takes the same operations for every chart.
void MakeHistoryDirs(const std::string& chart) {
  platform::DirCreate(ExtractDir(HistoryDir(chart)));
  platform::DirCreate(HistoryDir(chart));
}

// Counts the file operations of keeping a chart file's content as a generation
// whose folders exist.
int HistoryOperations(const std::string& dir) {
  std::string probe = dir + "/probe.mwk";
  MakeHistoryDirs(probe);
  std::ofstream(probe, std::ios::binary) << "x";
  platform::ClearFault();
  KeepGenerationOfFile(probe, "x");
  const int n = platform::MutatingOpCount();
  RemoveFile(probe);
  return n;
}

TEST_F(TransferRunTest, ChartThatCannotBeRewrittenKeepsItsContentAndGetsNoCount) {
  // The fault hits the first and the last step of the rewrite: creating the new
  // file, and putting it in the chart's place.
  std::string twin = Chart("zwilling.mwk");
  Entry(1, " D", "", twin);
  HandOver({Ho("10.01.24", 1, "1")});
  MakeHistoryDirs(twin);
  platform::ClearFault();
  Transfer();
  const int total = platform::MutatingOpCount();
  const int lockOps = LockOperations(dir.string());
  // The new file is made right after the lock, before the chart's earlier content
  // goes into its history.
  const int historyOps = HistoryOperations(dir.string());
  ASSERT_GT(total, lockOps + historyOps + 2);

  for (int failAt : {lockOps + 1, total - 1}) {
    SCOPED_TRACE(failAt);
    messages.Clear();
    std::string chart = Chart("karte.mwk");
    MakeHistoryDirs(chart);
    RemoveFile(BackupName(chart));
    const std::string before = ReadRaw(chart);
    Entry(1, " D", "", chart);
    platform::SetFault(failAt, platform::FaultMode::Fail);
    auto log = Transfer();
    platform::ClearFault();
    EXPECT_EQ(log, (std::vector<std::string>{
                       "  D   ---> " + chart,
                       Indented(Ansi("Kontrollkarte konnte nicht geschrieben werden. Keine Werte übernommen!"))}));
    EXPECT_EQ(last.outcome, EntryOutcome::WriteFailed);
    EXPECT_EQ(ReadRaw(chart), before);
    EXPECT_FALSE(FileExists(LockFileName(chart)));
    ASSERT_FALSE(messages.dialogs.empty());
    EXPECT_EQ(messages.dialogs[0].kind, dkError);
    // A backup, if one was made, holds the same old content; no temporary file is
    // left beside the chart (twin, its backup, hand-over file, chart).
    const bool backup = FileExists(BackupName(chart));
    if (backup) {
      EXPECT_EQ(ReadRaw(BackupName(chart)), before);
    }
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file();
    EXPECT_EQ(files, 4 + (backup ? 1 : 0));
  }
}

// A message port that lets "another program" rewrite the chart while the transfer
// shows its warning about a full chart, between loading and writing.
class IntrudingMessages : public FakeMessages {
public:
  int ShowDialog(const DlgRequest& request) override {
    if (intrude) intrude();
    return FakeMessages::ShowDialog(request);
  }
  std::function<void()> intrude;
};

TEST_F(TransferRunTest, ChartChangedMeanwhileByAnotherWriterIsNotOverwritten) {
  struct Case {
    const char* what;
    std::function<void(std::string&)> change;
  };
  const Case cases[] = {
      {"line appended", [](std::string& raw) { raw += raw.substr(raw.size() - 20); }},
      {"one byte changed, same size", [](std::string& raw) { raw[raw.size() / 2] ^= 0x01; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    IntrudingMessages intruder;
    std::string chart = Chart("voll.mwk", 3001);
    RemoveFile(BackupName(chart));
    std::string theirs = ReadRaw(chart);
    c.change(theirs);
    intruder.intrude = [&] {
      std::ofstream f(chart, std::ios::binary | std::ios::trunc);
      f << theirs;
    };
    Entry(1, " D", "", chart);
    HandOver({Ho("10.01.40", 1, "1")});
    auto log = Transfer();
    EXPECT_EQ(log, (std::vector<std::string>{
                       "  D   ---> " + chart, Indented(Ansi("Karte enthält >3000 Einträge. Folgekarte anlegen!")),
                       Indented(Ansi("Kontrollkarte wurde inzwischen von anderer Seite geändert. "
                                     "Datenübernahme nicht möglich!"))}));
    EXPECT_EQ(last.outcome, EntryOutcome::ChangedOnDisk);
    EXPECT_EQ(ReadRaw(chart), theirs);
    EXPECT_FALSE(FileExists(BackupName(chart)));
    EXPECT_FALSE(FileExists(LockFileName(chart)));
  }
}

TEST(TransferLogLines, CutTo255AndIndented) {
  TransferLog log;
  log.Add(std::string(300, 'x'));
  log.AddIndented("abc");
  EXPECT_EQ(log.Lines()[0].size(), 255u);
  EXPECT_EQ(log.Lines()[1], std::string(32, ' ') + "abc");
  log.WriteHead(std::string(300, 'y'));
  EXPECT_EQ(log.Lines()[3].size(), 255u);
  EXPECT_EQ(log.Lines()[3].substr(0, 15), " Export-Datei: ");
}

} // namespace
